// The JNI bridge. Strings cross as real UTF-8: JNI's own *UTF functions use
// "modified" UTF-8 (no 4-byte sequences, NUL as two bytes), so text goes
// through UTF-16 and NewString/GetStringChars instead.
#include "engine/JniHelper.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "engine/Log.h"
#include "services/Utf8.h"

namespace engine {

namespace {

// Gives native threads a usable JNIEnv and turns Java failures into a log line plus a false, null
// or empty result. setJavaVM publishes the VM pointer, getEnv reads it and attaches the calling
// thread when needed, and the method lookup and static call wrappers build on getEnv. After
// expectJavaVM, threads that ask for the VM block until setJavaVM runs; without it they get
// whatever is stored, possibly null.
std::atomic<JavaVM*> s_vm{nullptr};
// Set by expectJavaVM() until the VM (or its absence) is known.
std::atomic<bool> s_expected{false};

// Never destroyed: a start may still end during process exit.
struct Gate {
    // Held for each change of s_expected, so a waiter cannot test the flag and then miss the
    // notification.
    std::mutex mutex;
    std::condition_variable changed;
};
Gate& gate() {
    static Gate* g = new Gate;
    return *g;
}
pthread_key_t s_detachKey;
pthread_once_t s_detachOnce = PTHREAD_ONCE_INIT;

// Threads that the bridge attached are detached when they end, as the VM
// requires; the key's value is only a marker.
void detachThread(void*) {
    // Runs at thread exit, and only where the key holds a non-null value, so threads that Java
    // attached itself are left alone.
    if (JavaVM* vm = s_vm.load()) vm->DetachCurrentThread();
}

void makeDetachKey() { pthread_key_create(&s_detachKey, detachThread); }

// "java.lang.RuntimeException: message" for the log line, without raising
// anything new (a failure inside is cleared and gives a generic text).
std::string describeThrowable(JNIEnv* env, jthrowable t) {
    // The caller must have cleared the pending exception first, because the lookups and the
    // toString() call below may not run with one pending.
    std::string text = "unknown exception";
    jclass cls = env->FindClass("java/lang/Throwable");
    if (!cls) {
        env->ExceptionClear();
        return text;
    }
    jmethodID toString = env->GetMethodID(cls, "toString", "()Ljava/lang/String;");
    if (toString) {
        auto s = static_cast<jstring>(env->CallObjectMethod(t, toString));
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else if (s) {
            text = JniHelper::jstring2string(env, s);
            env->DeleteLocalRef(s);
        }
    } else {
        env->ExceptionClear();
    }
    env->DeleteLocalRef(cls);
    return text;
}

}  // namespace

void JniHelper::setJavaVM(JavaVM* vm) {
    // The key must exist before the VM is published: getEnv may attach a thread and set the key as
    // soon as it sees the pointer.
    pthread_once(&s_detachOnce, makeDetachKey);
    Gate& g = gate();
    {
        std::lock_guard<std::mutex> lock(g.mutex);
        // Stored before the flag is cleared, since getJavaVM reads the flag without the lock and
        // then trusts the pointer. A null vm also ends the wait, and callers then get null.
        s_vm.store(vm);
        s_expected.store(false);
    }
    g.changed.notify_all();
}

void JniHelper::expectJavaVM() {
    Gate& g = gate();
    std::lock_guard<std::mutex> lock(g.mutex);
    s_expected.store(true);
}

JavaVM* JniHelper::getJavaVM() {
    if (s_expected.load()) {
        Gate& g = gate();
        std::unique_lock<std::mutex> lock(g.mutex);
        g.changed.wait(lock, [] { return !s_expected.load(); });
    }
    return s_vm.load();
}

JNIEnv* JniHelper::getEnv() {
    JavaVM* vm = getJavaVM();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (rc == JNI_OK) return env;
    if (rc != JNI_EDETACHED) {
        log("JNI: GetEnv failed (%d)", static_cast<int>(rc));
        return nullptr;
    }
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
        log("JNI: cannot attach the thread to the Java VM");
        return nullptr;
    }
    // The value must be non-null, or pthreads would skip the destructor and the thread would end
    // while still attached.
    pthread_setspecific(s_detachKey, env);
    return env;
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* descriptor) {
    // Reset first, so a failed lookup does not leave the results of an earlier one behind.
    info = JniMethodInfo();
    if (!className || !methodName || !descriptor) {
        log("JNI: method lookup without class, name or descriptor");
        return false;
    }
    JNIEnv* env = getEnv();
    if (!env) {
        log("JNI: no Java VM for %s.%s %s", className, methodName, descriptor);
        return false;
    }
    jclass cls = env->FindClass(className);
    if (!cls || env->ExceptionCheck()) {
        env->ExceptionClear();
        if (cls) env->DeleteLocalRef(cls);
        log("JNI: class %s not found (for %s %s)", className, methodName, descriptor);
        return false;
    }
    jmethodID method = env->GetStaticMethodID(cls, methodName, descriptor);
    if (!method || env->ExceptionCheck()) {
        // NoSuchMethodError, or an error while initialising the class.
        env->ExceptionClear();
        env->DeleteLocalRef(cls);
        log("JNI: static method %s.%s %s not found", className, methodName, descriptor);
        return false;
    }
    info.env = env;
    // The local reference passes to the caller, who must delete it after the call, as both
    // wrappers below do.
    info.classID = cls;
    info.methodID = method;
    return true;
}

jstring JniHelper::newStringUTF8(JNIEnv* env, const std::string& utf8) {
    if (!env) return nullptr;
    std::u16string text = detail::utf8ToUtf16(utf8);
    static_assert(sizeof(jchar) == sizeof(char16_t), "jchar is UTF-16");
    // The length counts UTF-16 units, not bytes or characters: one 4-byte UTF-8 character becomes
    // a surrogate pair and counts as 2.
    jstring s = env->NewString(reinterpret_cast<const jchar*>(text.data()), static_cast<jsize>(text.size()));
    if (checkException(env, "NewString")) return nullptr;
    return s;
}

std::string JniHelper::jstring2string(JNIEnv* env, jstring s) {
    if (!env || !s) return std::string();
    // GetStringChars does not promise a terminating NUL, so the length has to be fetched
    // separately.
    const jsize length = env->GetStringLength(s);
    const jchar* chars = env->GetStringChars(s, nullptr);
    if (!chars) {
        checkException(env, "GetStringChars");
        return std::string();
    }
    std::string out =
        detail::utf16ToUtf8(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(length));
    env->ReleaseStringChars(s, chars);
    return out;
}

bool JniHelper::checkException(JNIEnv* env, const char* context) {
    if (!env || !env->ExceptionCheck()) return false;
    jthrowable t = env->ExceptionOccurred();
    // Cleared before describing, because describeThrowable makes JNI calls of its own; the local
    // reference t keeps the throwable usable.
    env->ExceptionClear();
    std::string what = t ? describeThrowable(env, t) : std::string("unknown exception");
    if (t) env->DeleteLocalRef(t);
    log("JNI: exception in %s: %s", context ? context : "Java call", what.c_str());
    return true;
}

bool JniHelper::callStaticIntMethod(const char* className, const char* method, const char* descriptor,
                                    int& result) {
    JniMethodInfo info;
    if (!getStaticMethodInfo(info, className, method, descriptor)) return false;
    // No arguments are passed, so the descriptor has to be "()I". On failure result keeps its old
    // value.
    jint value = info.env->CallStaticIntMethod(info.classID, info.methodID);
    const bool threw = checkException(info.env, method);
    info.env->DeleteLocalRef(info.classID);
    if (threw) return false;
    result = value;
    return true;
}

bool JniHelper::callStaticStringMethod(const char* className, const char* method, const char* descriptor,
                                       std::string& result) {
    JniMethodInfo info;
    if (!getStaticMethodInfo(info, className, method, descriptor)) return false;
    auto value = static_cast<jstring>(info.env->CallStaticObjectMethod(info.classID, info.methodID));
    const bool threw = checkException(info.env, method);
    // A Java null is not a failure: result becomes empty and the call returns true.
    if (!threw) result = jstring2string(info.env, value);
    // On a thread attached from native code no return to Java frees local references, so they
    // would pile up until it detaches.
    if (value) info.env->DeleteLocalRef(value);
    info.env->DeleteLocalRef(info.classID);
    return !threw;
}

}  // namespace engine
