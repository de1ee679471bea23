#include "jvm/JvmHost.h"

#include <jni.h>
#include <pthread.h>
#include <sys/stat.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/JniHelper.h"
#include "engine/Log.h"
#include "install/InstallLayout.h"

using engine::JniHelper;

namespace desktop {

namespace {

// Guards the two variables below. It is not recursive, so code holding it must not call
// isStarted(), classPath() or the property methods, which lock it again.
std::mutex s_mutex;
JavaVM* s_vm = nullptr;
std::string s_classPath;

const char* const kSetProperty = "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;";
// The creating thread's stack: the main thread's usual 8 MiB, fixed so that
// the shell's stack limit does not change it (the JVM's guard pages go on it).
constexpr size_t kStartThreadStack = 8u << 20;

// The start begun by startInBackground(): what to start, its thread until
// joined, and its outcome (start()'s result, and its lines still to log).
struct BackgroundStart {
    std::string classPath;
    std::map<std::string, std::string> properties;
    pthread_t thread{};
    bool joinable = false;
    bool ok = true;
    std::vector<std::string> lines;
};
std::mutex s_startMutex;
BackgroundStart s_start;

// System.<method>(name[, value]) through the looked-up method; the String
// it returns is only wanted by getSystemProperty.
bool invokeSystem(const engine::JniMethodInfo& info, const char* method, const std::string& name,
                  const std::string* value, std::string* result, bool* found) {
    if (name.empty()) {
        engine::log("JVM: System.%s needs a property name", method);
        return false;
    }
    JNIEnv* env = info.env;
    jstring jname = JniHelper::newStringUTF8(env, name);
    jstring jvalue = value ? JniHelper::newStringUTF8(env, *value) : nullptr;
    jobject previous = value ? env->CallStaticObjectMethod(info.classID, info.methodID, jname, jvalue)
                             : env->CallStaticObjectMethod(info.classID, info.methodID, jname);
    const bool threw = JniHelper::checkException(env, method);
    if (!threw && result) *result = JniHelper::jstring2string(env, static_cast<jstring>(previous));
    if (!threw && found) *found = previous != nullptr;
    if (previous) env->DeleteLocalRef(previous);
    if (jvalue) env->DeleteLocalRef(jvalue);
    if (jname) env->DeleteLocalRef(jname);
    return !threw;
}

// Calls System.<method>(args...) returning a String.
bool callSystem(const char* method, const char* descriptor, const std::string& name, const std::string* value,
                std::string* result, bool* found) {
    if (!JvmHost::isStarted()) {
        engine::log("JVM: no Java VM running for System.%s(\"%s\")", method, name.c_str());
        return false;
    }
    engine::JniMethodInfo info;
    if (!JniHelper::getStaticMethodInfo(info, "java/lang/System", method, descriptor)) return false;
    const bool ok = invokeSystem(info, method, name, value, result, found);
    info.env->DeleteLocalRef(info.classID);
    return ok;
}

// The class-data-sharing archive dumped for a one-jar class path
// (java/CMakeLists.txt): "x.jsa" beside "x.jar", or "" when there is none.
// Only an archive that exists is named: the JVM told of a missing one would
// share no classes at all, not even the JDK's own.
std::string sharedArchiveFor(const std::string& classPath) {
    const std::string jar = ".jar";
    if (classPath.find(':') != std::string::npos || classPath.size() <= jar.size() ||
        classPath.compare(classPath.size() - jar.size(), jar.size(), jar) != 0)
        return std::string();
    const std::string archive = classPath.substr(0, classPath.size() - jar.size()) + ".jsa";
    struct stat st;
    return ::stat(archive.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? archive : std::string();
}

// The JVM for the class path, or null with the reason in `lines`: the one
// this process already runs, or a new one. Any properties are set before it
// is returned (propertiesSet tells whether all were), on the calling thread,
// which is then attached to it. Makes no call through JniHelper's gate, so
// that it can run on the thread other threads' Java calls wait for.
JavaVM* createVm(const std::string& classPath, const std::map<std::string, std::string>& properties,
                 std::vector<std::string>& lines, bool& propertiesSet) {
    propertiesSet = false;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    jsize count = 0;
    if (JNI_GetCreatedJavaVMs(&vm, 1, &count) == JNI_OK && count > 0) {
        // Someone in this process made one already; it is the only one we can have.
        lines.push_back("JVM: using the Java VM that already runs in this process");
        if (!properties.empty() &&
            vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
            lines.push_back("JNI: cannot attach the thread to the Java VM");
            return vm;
        }
    } else {
        // Options that suit an embedded VM: no signal handlers of its own
        // (the host owns SIGINT/SIGTERM), a small heap, no perf files in /tmp.
        std::vector<std::string> options = {
            "-Djava.class.path=" + classPath,
            "-Xrs",
            "-Xmx128m",
            "-XX:+UseSerialGC",
            "-XX:TieredStopAtLevel=1",
            "-XX:-UsePerfData",
            "-Djava.awt.headless=true",
            "-Dsun.stdout.encoding=UTF-8",
            "-Dsun.stderr.encoding=UTF-8",
        };
        // The JVM checks that the archive was dumped for this jar,
        // and ignores its jar's classes when not.
        const std::string archive = sharedArchiveFor(classPath);
        if (!archive.empty()) options.push_back("-XX:SharedArchiveFile=" + archive);
        std::vector<JavaVMOption> jvmOptions(options.size());
        for (size_t i = 0; i < options.size(); ++i) {
            jvmOptions[i].optionString = const_cast<char*>(options[i].c_str());
            jvmOptions[i].extraInfo = nullptr;
        }
        JavaVMInitArgs args;
        args.version = JNI_VERSION_1_8;
        args.nOptions = static_cast<jint>(jvmOptions.size());
        args.options = jvmOptions.data();
        args.ignoreUnrecognized = JNI_FALSE;
        vm = nullptr;
        jint rc = JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args);
        if (rc != JNI_OK) {
            lines.push_back("JVM: cannot start the Java VM (error " + std::to_string(rc) +
                            ") with class path " + classPath);
            return nullptr;
        }
    }
    bool ok = true;
    if (!properties.empty()) {
        engine::JniMethodInfo info;
        info.env = env;
        info.classID = env->FindClass("java/lang/System");
        info.methodID =
            info.classID ? env->GetStaticMethodID(info.classID, "setProperty", kSetProperty) : nullptr;
        if (!info.methodID || env->ExceptionCheck()) {
            env->ExceptionClear();
            lines.push_back(std::string("JNI: static method java/lang/System.setProperty ") + kSetProperty +
                            " not found");
            ok = false;
        } else {
            for (const auto& p : properties)
                ok = invokeSystem(info, "setProperty", p.first, &p.second, nullptr, nullptr) && ok;
        }
        if (info.classID) env->DeleteLocalRef(info.classID);
    }
    propertiesSet = ok;
    return vm;
}

// The thread of startInBackground(): the start, its outcome recorded, the
// thread detached (it created or attached to the VM), and only then the
// gate opened for the Java calls waiting on it.
void* runBackgroundStart(void*) {
    std::vector<std::string> lines;
    bool propertiesSet = false;
    JavaVM* vm = createVm(s_start.classPath, s_start.properties, lines, propertiesSet);
    if (vm) {
        std::lock_guard<std::mutex> lock(s_mutex);
        s_vm = vm;
        s_classPath = s_start.classPath;
    }
    {
        std::lock_guard<std::mutex> lock(s_startMutex);
        s_start.ok = vm && propertiesSet;
        s_start.lines = std::move(lines);
    }
    if (vm) vm->DetachCurrentThread();
    JniHelper::setJavaVM(vm);
    return nullptr;
}

// Joins the start's thread if no one has yet; true when this call did.
// Joined unlocked: the thread records its outcome under the lock.
bool joinBackgroundStart() {
    pthread_t thread{};
    bool join = false;
    {
        std::lock_guard<std::mutex> lock(s_startMutex);
        std::swap(join, s_start.joinable);
        thread = s_start.thread;
    }
    if (join) pthread_join(thread, nullptr);
    return join;
}

// Waits for the background start, if one was begun; logs its lines the
// first time (here, on the waiting thread, in the order the host's own lines
// come) and joins its thread. start()'s result for that start; true when
// none was begun.
bool awaitBackgroundStart() {
    JniHelper::getJavaVM();
    const bool join = joinBackgroundStart();
    std::lock_guard<std::mutex> lock(s_startMutex);
    if (join) {
        for (const std::string& line : s_start.lines) engine::log("%s", line.c_str());
        s_start.lines.clear();
    }
    return s_start.ok;
}

// A process that ends while the start still runs waits for it: the VM's
// creation must not race the process's teardown.
struct JoinAtExit {
    ~JoinAtExit() { joinBackgroundStart(); }
} s_joinAtExit;

}  // namespace

std::string JvmHost::defaultClassPath() { return installLayout::javaJar("storyhub-java.jar"); }

std::string JvmHost::minimalClassPath() { return installLayout::javaJar("storyhub-java-minimal.jar"); }

bool JvmHost::start(const std::string& classPath, const std::map<std::string, std::string>& properties) {
    awaitBackgroundStart();
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        if (s_vm) {
            if (classPath != s_classPath) {
                engine::log("JVM: already running with class path %s; cannot switch to %s",
                            s_classPath.c_str(), classPath.c_str());
                return false;
            }
        } else {
            std::vector<std::string> lines;
            bool propertiesSet = false;
            JavaVM* vm = createVm(classPath, {}, lines, propertiesSet);
            for (const std::string& line : lines) engine::log("%s", line.c_str());
            if (!vm) return false;
            s_vm = vm;
            s_classPath = classPath;
            JniHelper::setJavaVM(vm);
        }
    }
    bool ok = true;
    for (const auto& p : properties) ok = setSystemProperty(p.first, p.second) && ok;
    return ok;
}

void JvmHost::startInBackground(const std::string& classPath,
                                const std::map<std::string, std::string>& properties) {
    awaitBackgroundStart();
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        if (!s_vm) {
            std::lock_guard<std::mutex> startLock(s_startMutex);
            s_start = BackgroundStart();
            s_start.classPath = classPath;
            s_start.properties = properties;
            // Before the thread exists, so that no Java call can come first.
            JniHelper::expectJavaVM();
            pthread_attr_t attr;
            pthread_attr_init(&attr);
            pthread_attr_setstacksize(&attr, kStartThreadStack);
            const bool made = pthread_create(&s_start.thread, &attr, runBackgroundStart, nullptr) == 0;
            pthread_attr_destroy(&attr);
            if (made) {
                s_start.joinable = true;
                return;
            }
            // No thread: the start runs here, as start() would.
            JniHelper::setJavaVM(nullptr);
        }
    }
    const bool ok = start(classPath, properties);
    std::lock_guard<std::mutex> startLock(s_startMutex);
    s_start.ok = ok;
}

bool JvmHost::waitForStart() { return awaitBackgroundStart(); }

bool JvmHost::isStarted() {
    awaitBackgroundStart();
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_vm != nullptr;
}

std::string JvmHost::classPath() {
    awaitBackgroundStart();
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_classPath;
}

bool JvmHost::setSystemProperty(const std::string& name, const std::string& value) {
    return callSystem("setProperty", kSetProperty, name, &value, nullptr, nullptr);
}

bool JvmHost::clearSystemProperty(const std::string& name) {
    return callSystem("clearProperty", "(Ljava/lang/String;)Ljava/lang/String;", name, nullptr, nullptr,
                      nullptr);
}

std::string JvmHost::getSystemProperty(const std::string& name, bool* found) {
    std::string result;
    bool present = false;
    if (!callSystem("getProperty", "(Ljava/lang/String;)Ljava/lang/String;", name, nullptr, &result,
                    &present))
        present = false;
    // An unset property and a failed call both give false and an empty string; a property set to
    // empty text gives true.
    if (found) *found = present;
    return present ? result : std::string();
}

}  // namespace desktop
