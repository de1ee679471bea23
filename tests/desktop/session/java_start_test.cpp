// The JVM started on a thread of its own while hub makes its surface: Java
// calls wait for that start, and a start that fails ends the launch with
// the same lines as a start on the main thread.
//
// A process holds one JVM, ever, so each case runs in a new process of this
// test program and reports its failed checks on stderr with a non-zero
// status. The process is started as the tests start hub: through a cross
// build's emulator, where the kernel cannot run the program by itself (a
// death test's re-execution would fail there).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "TestReset.h"
#include "cli/Options.h"
#include "engine/Director.h"
#include "engine/JniHelper.h"
#include "engine/LogCapture.h"
#include "jvm/JvmHost.h"
#include "session/HostSession.h"
#include "support/HubProcess.h"
#include "support/ReadFile.h"
#include "support/TempDir.h"

namespace {

using desktop::HostSession;
using desktop::JvmHost;

// Counts the failed checks of a child process; its exit status.
struct ChildChecks {
    int failed = 0;
    void check(bool ok, const std::string& what) {
        if (ok) return;
        std::fprintf(stderr, "CHECK FAILED: %s\n", what.c_str());
        ++failed;
    }
    [[noreturn]] void exit() {
        std::fflush(stderr);
        std::exit(failed == 0 ? 0 : 1);
    }
};

// Set in the new process: the test's body runs the case there.
const char* const kChildVariable = "STORYHUB_JAVA_START_CHILD";

// Runs `child` in a new process of this program, as the current test alone,
// and expects it to end with `status`.
void expectChildExits(void (*child)(), int status) {
    if (std::getenv(kChildVariable)) child();
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    std::error_code error;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    ASSERT_FALSE(error) << error.message();
    TempDir cwd;
    setenv(kChildVariable, "1", 1);
    const HubProcess run = HubProcess::run(cwd.path(), {filter}, 120, self);
    unsetenv(kChildVariable);
    EXPECT_EQ(run.status, status) << run.err;
}

// System.getProperty through JniHelper's own lookup, as the app's calls go.
std::string propertyThroughJni(const std::string& name) {
    engine::JniMethodInfo info;
    if (!engine::JniHelper::getStaticMethodInfo(info, "java/lang/System", "getProperty",
                                                "(Ljava/lang/String;)Ljava/lang/String;"))
        return "<no method>";
    jstring jname = engine::JniHelper::newStringUTF8(info.env, name);
    auto value = static_cast<jstring>(info.env->CallStaticObjectMethod(info.classID, info.methodID, jname));
    std::string result = engine::JniHelper::checkException(info.env, "getProperty")
                             ? "<threw>"
                             : engine::JniHelper::jstring2string(info.env, value);
    if (value) info.env->DeleteLocalRef(value);
    info.env->DeleteLocalRef(jname);
    info.env->DeleteLocalRef(info.classID);
    return result;
}

[[noreturn]] void callsRightAfterTheRequest() {
    ChildChecks c;
    TempDir dir;
    desktop::Options o;
    o.assets = STORYHUB_ASSETS_DIR;
    o.writable = dir.file("writable");
    o.javaProps = {{"deviceType", "2"}};
    o.javaLog = dir.file("calls.jsonl");
    HostSession session;
    std::string error;
    c.check(session.setUpFolders(o, "", error), "folders: " + error);

    HostSession::startJavaInBackground(o);
    // Another thread's call and this thread's, both before the start can have ended.
    std::string fromOtherThread;
    std::thread other([&] { fromOtherThread = propertyThroughJni("callLog"); });
    c.check(JvmHost::getSystemProperty("deviceType") == "2", "deviceType on this thread");
    other.join();
    c.check(fromOtherThread == o.javaLog, "callLog on another thread: " + fromOtherThread);
    c.check(HostSession::javaStarted(error), "start: " + error);
    c.check(JvmHost::classPath() == JvmHost::defaultClassPath(), "class path " + JvmHost::classPath());

    HostSession::Launch how;
    how.window = engine::Size(216, 384);
    c.check(session.launch(how, error), "first launch: " + error);
    c.check(engine::Director::getInstance()->getRunningScene() != nullptr, "first launch has a scene");
    // The call log was named before the app's first Java call.
    const std::string calls = readFile(o.javaLog);
    c.check(calls.rfind(R"({"class":"AppActivity","method":"getAndroidVesion")", 0) == 0,
            "first logged call: " + calls.substr(0, 120));

    // A relaunch, and a second session that asks for the JVM again, as the monkey does.
    session.end();
    forgetProcessState();
    HostSession::startJavaInBackground(o);
    c.check(HostSession::javaStarted(error), "second request: " + error);
    HostSession second;
    c.check(second.launch(how, error), "second launch: " + error);
    c.check(engine::Director::getInstance()->getRunningScene() != nullptr, "second launch has a scene");
    second.end();

    // Another class path than the running JVM's is still refused.
    o.javaClasspath = JvmHost::minimalClassPath();
    HostSession::startJavaInBackground(o);
    c.check(!HostSession::javaStarted(error), "another class path accepted");
    c.check(error == "the Java side cannot be started (class path " + o.javaClasspath + ")", error);
    c.exit();
}

TEST(JavaStartTest, CallsRightAfterTheRequestSeeThePropertiesAndTheAppLaunchesTwice) {
    expectChildExits(callsRightAfterTheRequest, 0);
}

[[noreturn]] void failedStart() {
    ChildChecks c;
    TempDir dir;
    desktop::Options o;
    o.assets = STORYHUB_ASSETS_DIR;
    o.writable = dir.file("writable");
    o.javaLog = dir.file("calls.jsonl");
    HostSession session;
    std::string error;
    c.check(session.setUpFolders(o, "", error), "folders: " + error);
    // An option the JVM refuses: JNI_CreateJavaVM fails.
    setenv("JAVA_TOOL_OPTIONS", "-XX:+NoSuchOptionForTheTest", 1);
    engine::LogCapture logs;
    HostSession::startJavaInBackground(o);

    // A call from another thread waits for the outcome and does not hang.
    bool otherSawAVm = true;
    std::thread other([&] { otherSawAVm = engine::JniHelper::getEnv() != nullptr; });
    HostSession::Launch how;
    how.window = engine::Size(216, 384);
    how.surface = HostSession::SurfaceKind::OFFSCREEN;
    const std::string expected =
        "the Java side cannot be started (class path " + JvmHost::defaultClassPath() + ")";
    for (int attempt = 0; attempt < 2; ++attempt) {
        error.clear();
        c.check(!session.launch(how, error), "launch without a JVM");
        c.check(error == expected, "error: " + error);
        c.check(engine::Director::getInstance()->getRunningScene() == nullptr, "the app launched");
    }
    other.join();
    c.check(!otherSawAVm, "another thread got an environment");
    c.check(!JvmHost::isStarted(), "a JVM runs");
    // The JVM's line once, logged on this thread; nothing of the app or its Java calls.
    c.check(logs.count("JVM: cannot start the Java VM (error -6) with class path " +
                       JvmHost::defaultClassPath()) == 1,
            "the JVM line");
    c.check(logs.lines().size() == 1, "lines: " + std::to_string(logs.lines().size()));
    for (const std::string& line : logs.lines()) std::fprintf(stderr, "LOGGED: %s\n", line.c_str());
    c.check(readFile(o.javaLog).empty(), "a call was logged");
    c.exit();
}

TEST(JavaStartTest, AFailedStartEndsTheLaunchBeforeTheAppRunsWithTheSameLines) {
    expectChildExits(failedStart, 0);
}

[[noreturn]] void exitWhileStarting() {
    HostSession::startJavaInBackground(desktop::Options());
    std::exit(7);
}

TEST(JavaStartTest, AProcessThatEndsWhileTheStartRunsExitsCleanly) { expectChildExits(exitWhileStarting, 7); }

}  // namespace
