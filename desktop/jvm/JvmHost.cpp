#include "JvmHost.h"

#include <jni.h>
#include <sys/stat.h>

#include <mutex>
#include <string>
#include <vector>

#include "InstallLayout.h"
#include "engine/JniHelper.h"
#include "engine/Log.h"

using engine::JniHelper;

namespace desktop {

namespace {

std::mutex s_mutex;
JavaVM* s_vm = nullptr;
std::string s_classPath;

// Calls System.<method>(args...) returning a String; the result is only
// wanted by getSystemProperty.
bool callSystem(const char* method, const char* descriptor, const std::string& name, const std::string* value,
                std::string* result, bool* found) {
    if (!JvmHost::isStarted()) {
        engine::log("JVM: no Java VM running for System.%s(\"%s\")", method, name.c_str());
        return false;
    }
    if (name.empty()) {
        engine::log("JVM: System.%s needs a property name", method);
        return false;
    }
    engine::JniMethodInfo info;
    if (!JniHelper::getStaticMethodInfo(info, "java/lang/System", method, descriptor)) return false;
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
    env->DeleteLocalRef(info.classID);
    return !threw;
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

}  // namespace

std::string JvmHost::defaultClassPath() { return installLayout::javaJar("storyhub-java.jar"); }

std::string JvmHost::minimalClassPath() { return installLayout::javaJar("storyhub-java-minimal.jar"); }

bool JvmHost::start(const std::string& classPath, const std::map<std::string, std::string>& properties) {
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        if (s_vm) {
            if (classPath != s_classPath) {
                engine::log("JVM: already running with class path %s; cannot switch to %s",
                            s_classPath.c_str(), classPath.c_str());
                return false;
            }
        } else {
            JavaVM* existing = nullptr;
            jsize count = 0;
            if (JNI_GetCreatedJavaVMs(&existing, 1, &count) == JNI_OK && count > 0) {
                // Someone in this process made one already; it is the only one we can have.
                engine::log("JVM: using the Java VM that already runs in this process");
                s_vm = existing;
                s_classPath = classPath;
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
                JavaVM* vm = nullptr;
                JNIEnv* env = nullptr;
                jint rc = JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args);
                if (rc != JNI_OK) {
                    engine::log("JVM: cannot start the Java VM (error %d) with class path %s",
                                static_cast<int>(rc), classPath.c_str());
                    return false;
                }
                s_vm = vm;
                s_classPath = classPath;
            }
            JniHelper::setJavaVM(s_vm);
        }
    }
    bool ok = true;
    for (const auto& p : properties) ok = setSystemProperty(p.first, p.second) && ok;
    return ok;
}

bool JvmHost::isStarted() {
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_vm != nullptr;
}

std::string JvmHost::classPath() {
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_classPath;
}

bool JvmHost::setSystemProperty(const std::string& name, const std::string& value) {
    return callSystem("setProperty", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", name, &value,
                      nullptr, nullptr);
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
    if (found) *found = present;
    return present ? result : std::string();
}

}  // namespace desktop
