// The JNI bridge: static Java calls by class path, method name and
// descriptor. The same code serves an Android build (with the app's JavaVM)
// and the desktop host (with a JVM it starts itself, see desktop/).
//
// Every call through the helpers below checks for a pending Java exception
// afterwards, describes and clears it with one "JNI: " line, and deletes the
// local references it created. A failed lookup leaves no pending exception.
#pragma once

#include <jni.h>

#include <string>
#include <type_traits>

namespace engine {

struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;
    jmethodID methodID = nullptr;
};

class JniHelper {
public:
    static void setJavaVM(JavaVM* vm);
    // A host that starts the VM on another thread calls this before that
    // thread begins: from then on getJavaVM() and getEnv() wait, on every
    // thread, until the starting thread's setJavaVM() (null when the start
    // failed). The starting thread makes no call through here before it.
    static void expectJavaVM();
    static JavaVM* getJavaVM();
    // The calling thread's environment (attached on demand); null without a VM.
    static JNIEnv* getEnv();

    // className like "com/example/Foo". On failure returns false, clears the
    // Java exception and logs one "JNI: " line naming class, method and
    // descriptor. On success the caller owns info.classID (a local ref):
    // release it with info.env->DeleteLocalRef, or use the call helpers.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* descriptor);

    // UTF-8 (any code point) to a Java string and back. Java null -> "".
    // Invalid UTF-8 bytes become U+FFFD.
    static jstring newStringUTF8(JNIEnv* env, const std::string& utf8);
    static std::string jstring2string(JNIEnv* env, jstring s);

    // Checks and clears a pending exception; true when there was one.
    static bool checkException(JNIEnv* env, const char* context);

    // Look up, call, check, release. Return false when the method is missing;
    // the int and string calls also return false (result untouched) when the
    // Java method threw, so callers fall back to their defaults.
    template <class... Args>
    static bool callStaticVoidMethod(const char* className, const char* method, const char* descriptor,
                                     const Args&... args);
    static bool callStaticIntMethod(const char* className, const char* method, const char* descriptor,
                                    int& result);
    // result is "" for a Java null.
    static bool callStaticStringMethod(const char* className, const char* method, const char* descriptor,
                                       std::string& result);
};

// ---- template implementation -------------------------------------------------

namespace detail {
inline jvalue jniArg(JNIEnv* env, const std::string& s) {
    jvalue v;
    v.l = JniHelper::newStringUTF8(env, s);
    return v;
}
inline jvalue jniArg(JNIEnv* env, const char* s) { return jniArg(env, std::string(s ? s : "")); }
inline jvalue jniArg(JNIEnv*, int i) {
    jvalue v;
    v.i = i;
    return v;
}
inline jvalue jniArg(JNIEnv*, bool b) {
    jvalue v;
    v.z = b ? JNI_TRUE : JNI_FALSE;
    return v;
}
template <class T>
constexpr bool jniIsObject() {
    return std::is_same<T, std::string>::value || std::is_same<T, const char*>::value ||
           std::is_same<T, char*>::value;
}
}  // namespace detail

template <class... Args>
bool JniHelper::callStaticVoidMethod(const char* className, const char* method, const char* descriptor,
                                     const Args&... args) {
    JniMethodInfo info;
    if (!getStaticMethodInfo(info, className, method, descriptor)) return false;
    jvalue values[sizeof...(Args) + 1] = {detail::jniArg(info.env, args)...};
    const bool isObject[sizeof...(Args) + 1] = {detail::jniIsObject<std::decay_t<Args>>()...};
    info.env->CallStaticVoidMethodA(info.classID, info.methodID, values);
    checkException(info.env, method);
    for (size_t i = 0; i < sizeof...(Args); ++i)
        if (isObject[i] && values[i].l) info.env->DeleteLocalRef(values[i].l);
    info.env->DeleteLocalRef(info.classID);
    return true;
}

}  // namespace engine
