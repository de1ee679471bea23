// The JNI bridge against the real JVM and the desktop Java side.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/JniHelper.h"
#include "engine/Log.h"
#include "jvm/JvmHost.h"
#include "support/TempDir.h"

using engine::JniHelper;
using engine::LogCapture;

namespace {

// Class names use the slash-separated form that JNI class lookup takes. The call log holds only
// the part after the last slash, so tests that compare classes must cut these down first.
const char* const kActivity = "com/morvel/storyhub/AppActivity";
const char* const kAnalytics = "com/morvel/storyhub/GAnalytics";
const char* const kDevice = "com/morvel/storyhub/DeviceTool";
const char* const kS = "(Ljava/lang/String;)V";
const char* const kSS = "(Ljava/lang/String;Ljava/lang/String;)V";
const char* const kSSS = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

// One line of the call log, decoded. The arguments stay in call order and are compared as raw
// bytes.
struct LoggedCall {
    std::string cls, method, descriptor;
    std::vector<std::string> args;
};

// The JVM outlives a single test, and so do its system properties. The fixture therefore points
// the Java side at a log path of its own and resets the properties that steer return values and
// exceptions.
class JniBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before every test, so it must also succeed when the JVM is already up. A fatal
        // failure here makes gtest skip the test body, which could not work without a JVM.
        ASSERT_TRUE(desktop::JvmHost::start());
        callLog_ = dir_.file("calls.jsonl");
        ASSERT_TRUE(desktop::JvmHost::setSystemProperty("callLog", callLog_));
        // Some tests leave these set when they end. Clearing them here means each test starts from
        // the Java side's defaults, whatever ran before it.
        for (const char* p : {"throwFrom", "androidVersion", "statusBarHeightInHome", "bottomStatusHeight",
                              "deviceType", "deviceOn", "osVersion"})
            desktop::JvmHost::clearSystemProperty(p);
    }
    // gtest destroys the fixture, and dir_ with it, after this returns, so the JVM must stop
    // pointing at the log path first.
    void TearDown() override {
        desktop::JvmHost::clearSystemProperty("callLog");
        desktop::JvmHost::clearSystemProperty("throwFrom");
    }

    // Reads the whole log again on each call, so the result covers everything logged in the test
    // so far. If no file was written, the stream fails to open, the loop never runs and the result
    // is empty.
    std::vector<LoggedCall> calls() const {
        std::vector<LoggedCall> out;
        std::ifstream in(callLog_);
        std::string line;
        while (std::getline(in, line)) {
            rapidjson::Document doc;
            // RapidJSON passes string bytes through unchecked by default. With this flag, a log
            // line holding modified UTF-8, such as C0 80 for NUL, is a parse error instead of
            // slipping through.
            doc.Parse<rapidjson::kParseValidateEncodingFlag>(line.data(), line.size());
            EXPECT_FALSE(doc.HasParseError()) << line;
            // EXPECT_FALSE does not stop the loop, and looking up members on anything but an
            // object would trip an assertion inside RapidJSON.
            if (doc.HasParseError() || !doc.IsObject()) continue;
            LoggedCall c;
            c.cls = doc["class"].GetString();
            c.method = doc["method"].GetString();
            c.descriptor = doc["descriptor"].GetString();
            // The explicit length keeps arguments with an embedded NUL whole; the pointer alone
            // would cut them at that byte.
            for (const auto& a : doc["args"].GetArray())
                c.args.emplace_back(a.GetString(), a.GetStringLength());
            out.push_back(c);
        }
        return out;
    }

    // Asks about the calling thread only, and leaves a pending exception in place. Having no
    // environment counts as a failure.
    static bool noPendingException() {
        JNIEnv* env = JniHelper::getEnv();
        return env && !env->ExceptionCheck();
    }

    TempDir dir_;
    std::string callLog_;
};

// Makes every call in table order, then matches the log to the table by index. A new row needs a
// descriptor that agrees with its number of arguments.
TEST_F(JniBridgeTest, EveryVoidMethodIsReachableAndLogsItsArguments) {
    struct Case {
        const char* cls;
        const char* method;
        const char* descriptor;
        std::vector<std::string> args;
    };
    const std::vector<Case> cases = {
        {kActivity, "showMessageOfWebView", kSS, {"Network Error", "Sorry,we are unable"}},
        {kActivity, "shareFacebook", "()V", {}},
        {kActivity, "shareTwitter", kSS, {"ab12cd34.png", "share text"}},
        {kActivity, "createInstagramIntent", "()V", {}},
        {kActivity, "shareMore", kSS, {"icon", "text\nhttp://store/x"}},
        {kActivity, "sendSMS", kSS, {"icon", "sms"}},
        {kActivity, "openURl", kS, {"https://example.org/"}},
        {kActivity, "sendEmail", kSSS, {"Feedback", "a@b.c", "\n\nApp Version:1.0"}},
        {kActivity, "openRateURl", kS, {""}},
        {kActivity, "mycopy", kSS, {"com.morvel.hub", "copy me"}},
        {kAnalytics, "view_menu", "()V", {}},
        {kAnalytics, "menu_rate_us", "()V", {}},
        {kAnalytics, "menu_contact_us", "()V", {}},
        {kAnalytics, "menu_contact_us_yes", "()V", {}},
        {kAnalytics, "menu_facebook", "()V", {}},
        {kAnalytics, "rate_us_popup1_yes", "()V", {}},
        {kAnalytics, "rate_us_popup1_later", "()V", {}},
        {kAnalytics, "rate_us_popup2_yes", "()V", {}},
        {kAnalytics, "rate_us_popup2_no", "()V", {}},
        {kAnalytics, "push_notification_popup", "()V", {}},
        {kAnalytics, "push_notification_popup_allow", "()V", {}},
        {kAnalytics, "select_content", kSS, {"western", "AB12CD34"}},
        {kAnalytics, "like_item", kS, {"AB12CD34"}},
        {kAnalytics, "share", kS, {"AB12CD34"}},
        {kAnalytics, "StoryGitIt", kS, {"ab12cd34_get_it"}},
    };
    for (const Case& c : cases) {
        bool found = false;
        // The number of arguments passed to the bridge is fixed at compile time, while each row's
        // count is known only at run time. A row with more than three would match no case, leave
        // found false and fail below.
        switch (c.args.size()) {
            case 0:
                found = JniHelper::callStaticVoidMethod(c.cls, c.method, c.descriptor);
                break;
            case 1:
                found = JniHelper::callStaticVoidMethod(c.cls, c.method, c.descriptor, c.args[0]);
                break;
            case 2:
                found = JniHelper::callStaticVoidMethod(c.cls, c.method, c.descriptor, c.args[0], c.args[1]);
                break;
            case 3:
                found = JniHelper::callStaticVoidMethod(c.cls, c.method, c.descriptor, c.args[0], c.args[1],
                                                        c.args[2]);
                break;
        }
        EXPECT_TRUE(found) << c.method;
    }
    std::vector<LoggedCall> logged = calls();
    // Fatal, because the loop below indexes logged with positions taken from cases.
    ASSERT_EQ(logged.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        // For "com/morvel/storyhub/GAnalytics" the last slash is at index 19, so the substring
        // from 20 is "GAnalytics".
        const std::string cls = std::string(cases[i].cls).substr(std::string(cases[i].cls).rfind('/') + 1);
        EXPECT_EQ(logged[i].cls, cls);
        EXPECT_EQ(logged[i].method, cases[i].method);
        EXPECT_EQ(logged[i].descriptor, cases[i].descriptor);
        EXPECT_EQ(logged[i].args, cases[i].args) << cases[i].method;
    }
    EXPECT_TRUE(noPendingException());
}

// The clef U+1D11E is the four bytes F0 9D 84 9E in real UTF-8, but six in modified UTF-8, ED A0
// B4 ED B4 9E. The NUL is appended separately because building a string from a literal stops at
// the first NUL.
TEST_F(JniBridgeTest, TextCrossesAsRealUtf8BothWays) {
    // Characters outside the BMP and NUL are where JNI's modified UTF-8 differs.
    const std::string text = std::string("Caf\xC3\xA9 \xE2\x98\x95 \xF0\x9D\x84\x9E \"q\" \\ tab\t nul:") +
                             std::string(1, '\0') + "!";
    ASSERT_TRUE(JniHelper::callStaticVoidMethod(kAnalytics, "select_content", kSS, text, "\xE4\xB8\xAD"));
    std::vector<LoggedCall> logged = calls();
    ASSERT_EQ(logged.size(), 1u);
    // The extra parentheses stop the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(logged[0].args, (std::vector<std::string>{text, "\xE4\xB8\xAD"}));

    JNIEnv* env = JniHelper::getEnv();
    ASSERT_NE(env, nullptr);
    jstring j = JniHelper::newStringUTF8(env, text);
    ASSERT_NE(j, nullptr);
    // "Café ☕ 𝄞": the clef is one code point but two UTF-16 units.
    jstring clef = JniHelper::newStringUTF8(env, "\xF0\x9D\x84\x9E");
    // 0x1D11E minus 0x10000 is 0xD11E, which splits into the surrogates D834 and DD1E, hence a
    // length of 2.
    EXPECT_EQ(env->GetStringLength(clef), 2);
    EXPECT_EQ(JniHelper::jstring2string(env, j), text);
    // No Java frame returns here to release local references, so they would last until the thread
    // detaches.
    env->DeleteLocalRef(clef);
    env->DeleteLocalRef(j);

    // Broken input never reaches Java as garbage: each bad byte is U+FFFD.
    jstring bad = JniHelper::newStringUTF8(env,
                                           "a\xFF"
                                           "b\xE2\x98");
    // FF gives one replacement character. E2 98 is a three-byte sequence cut short and gives two,
    // one per byte. The literals are split after the escapes because "b" is a hex digit and would
    // be read as part of \xFF.
    EXPECT_EQ(JniHelper::jstring2string(env, bad),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD\xEF\xBF\xBD");
    env->DeleteLocalRef(bad);
    EXPECT_EQ(JniHelper::jstring2string(env, nullptr), "");
}

TEST_F(JniBridgeTest, ReturnValuesComeFromSystemProperties) {
    // A start value that no call returns, so an output left unwritten would show.
    int v = -5;
    ASSERT_TRUE(JniHelper::callStaticIntMethod(kActivity, "getAndroidVesion", "()I", v));
    EXPECT_EQ(v, 1);
    ASSERT_TRUE(JniHelper::callStaticIntMethod(kActivity, "getstatusBarHeightInHome", "()I", v));
    EXPECT_EQ(v, 0);
    // Zero differs from the default of 1 seen above, which shows that a property set to "0" is
    // honoured and that it is read at call time, not cached.
    desktop::JvmHost::setSystemProperty("androidVersion", "0");
    desktop::JvmHost::setSystemProperty("statusBarHeightInHome", "625");
    desktop::JvmHost::setSystemProperty("bottomStatusHeight", "312");
    ASSERT_TRUE(JniHelper::callStaticIntMethod(kActivity, "getAndroidVesion", "()I", v));
    EXPECT_EQ(v, 0);
    ASSERT_TRUE(JniHelper::callStaticIntMethod(kActivity, "getstatusBarHeightInHome", "()I", v));
    EXPECT_EQ(v, 625);
    ASSERT_TRUE(JniHelper::callStaticIntMethod(kActivity, "getBottomStatusHeight", "()I", v));
    EXPECT_EQ(v, 312);

    const char* d = "()Ljava/lang/String;";
    std::string s = "unset";
    ASSERT_TRUE(JniHelper::callStaticStringMethod(kDevice, "getDeviceType", d, s));
    EXPECT_EQ(s, "Desktop JVM");
    ASSERT_TRUE(JniHelper::callStaticStringMethod(kDevice, "getOSVersion", d, s));
    EXPECT_EQ(s, "13");
    ASSERT_TRUE(JniHelper::callStaticStringMethod(kDevice, "android_device_on", d, s));
    EXPECT_EQ(s, "desktop");
    desktop::JvmHost::setSystemProperty("deviceType", "Pixel \xE2\x98\x95");
    desktop::JvmHost::setSystemProperty("osVersion", "(null)");
    ASSERT_TRUE(JniHelper::callStaticStringMethod(kDevice, "getDeviceType", d, s));
    EXPECT_EQ(s, "Pixel \xE2\x98\x95");
    s = "unset";
    ASSERT_TRUE(JniHelper::callStaticStringMethod(kDevice, "getOSVersion", d, s));
    // A null return counts as a successful call that yields an empty string, unlike a failed call,
    // which leaves the output alone.
    EXPECT_EQ(s, "");  // Java null

    std::vector<LoggedCall> logged = calls();
    // Five integer calls and five string calls, with the getters logged just like the void
    // methods.
    ASSERT_EQ(logged.size(), 10u);
    EXPECT_EQ(logged[0].method, "getAndroidVesion");
    EXPECT_EQ(logged[0].descriptor, "()I");
    EXPECT_TRUE(logged[0].args.empty());
    EXPECT_EQ(logged[9].descriptor, d);
}

TEST_F(JniBridgeTest, MissingClassOrMethodIsACleanFailure) {
    struct Case {
        const char* cls;
        const char* method;
        const char* descriptor;
    };
    const Case cases[] = {
        {kActivity, "noSuchMethod", "()V"},
        {kActivity, "openURl", "()V"},  // wrong descriptor
        {kActivity, "getAndroidVesion", "()Ljava/lang/String;"},
        {"com/morvel/storyhub/NoSuchClass", "view_menu", "()V"},
        {kAnalytics, "view_menu", "(broken"},  // malformed descriptor
    };
    for (const Case& c : cases) {
        // A fresh capture for each row, so the counts below start from zero.
        LogCapture log;
        engine::JniMethodInfo info;
        EXPECT_FALSE(JniHelper::getStaticMethodInfo(info, c.cls, c.method, c.descriptor)) << c.method;
        EXPECT_EQ(info.classID, nullptr);
        // A failed JNI lookup leaves a Java exception pending, and most JNI calls are not allowed
        // until it is cleared.
        EXPECT_TRUE(noPendingException()) << c.method;
        EXPECT_EQ(log.countContaining("JNI: "), 1u) << c.method;
        EXPECT_EQ(log.countContaining(c.method), 1u);
        // Comes after the log counts, so those cover the lookup alone.
        EXPECT_FALSE(JniHelper::callStaticVoidMethod(c.cls, c.method, c.descriptor));
        EXPECT_TRUE(noPendingException());
    }
    int v = 7;
    std::string s = "kept";
    EXPECT_FALSE(JniHelper::callStaticIntMethod(kActivity, "missing", "()I", v));
    EXPECT_FALSE(JniHelper::callStaticStringMethod(kDevice, "missing", "()Ljava/lang/String;", s));
    // On failure the outputs keep the caller's values, so a caller can preload a default.
    EXPECT_EQ(v, 7);
    EXPECT_EQ(s, "kept");
    EXPECT_TRUE(calls().empty());
}

TEST_F(JniBridgeTest, AJavaExceptionIsClearedAndLoggedOnce) {
    desktop::JvmHost::setSystemProperty("throwFrom", "select_content");
    {
        LogCapture log;
        // True means the method was found and called, even though it threw. The integer and string
        // calls further down return false in that case, since they have no value to hand back.
        EXPECT_TRUE(JniHelper::callStaticVoidMethod(kAnalytics, "select_content", kSS, "western", "X"));
        EXPECT_TRUE(noPendingException());
        EXPECT_EQ(log.countContaining("JNI: "), 1u);
        EXPECT_EQ(log.countContaining("RuntimeException"), 1u);
    }
    // The Java side logged the call before it threw, and the bridge still works.
    EXPECT_TRUE(JniHelper::callStaticVoidMethod(kAnalytics, "view_menu", "()V"));
    // The throwing call and view_menu. throwFrom is still set during the second, but names another
    // method.
    ASSERT_EQ(calls().size(), 2u);

    desktop::JvmHost::setSystemProperty("throwFrom", "getAndroidVesion");
    int v = 42;
    EXPECT_FALSE(JniHelper::callStaticIntMethod(kActivity, "getAndroidVesion", "()I", v));
    EXPECT_EQ(v, 42);
    EXPECT_TRUE(noPendingException());
    // The property accepts a bare method name, as above, or one qualified by its class.
    desktop::JvmHost::setSystemProperty("throwFrom", "DeviceTool.getOSVersion");
    std::string s = "fallback";
    EXPECT_FALSE(JniHelper::callStaticStringMethod(kDevice, "getOSVersion", "()Ljava/lang/String;", s));
    EXPECT_EQ(s, "fallback");
    EXPECT_TRUE(noPendingException());
}

// A JNIEnv belongs to one thread, so the bridge must attach the new thread before it can call
// Java. Reading found is sound only after join.
TEST_F(JniBridgeTest, CallsFromAnotherThreadAttachIt) {
    bool found = false;
    std::thread t([&] { found = JniHelper::callStaticVoidMethod(kAnalytics, "like_item", kS, "T1"); });
    t.join();
    EXPECT_TRUE(found);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].args, std::vector<std::string>{"T1"});
}

// Uses no fixture, so no call log is set up here. The second start must succeed on the running JVM
// and still apply the property passed to it.
TEST(JvmHostTest, StartIsIdempotentAndRefusesAnotherClassPath) {
    ASSERT_TRUE(desktop::JvmHost::start());
    EXPECT_TRUE(
        desktop::JvmHost::start(desktop::JvmHost::defaultClassPath(), {{"storyhub.test", "caf\xC3\xA9"}}));
    bool found = false;
    EXPECT_EQ(desktop::JvmHost::getSystemProperty("storyhub.test", &found), "caf\xC3\xA9");
    EXPECT_TRUE(found);
    EXPECT_TRUE(desktop::JvmHost::clearSystemProperty("storyhub.test"));
    // The returned text cannot tell an absent property from an empty one; found can. It is still
    // true from the earlier lookup, so the false below shows it was written.
    EXPECT_EQ(desktop::JvmHost::getSystemProperty("storyhub.test", &found), "");
    EXPECT_FALSE(found);

    LogCapture log;
    // A different class path is refused with one log line, and the JVM keeps reporting the one it
    // started with.
    EXPECT_FALSE(desktop::JvmHost::start(desktop::JvmHost::minimalClassPath()));
    EXPECT_EQ(log.countContaining("JVM: "), 1u);
    EXPECT_EQ(desktop::JvmHost::classPath(), desktop::JvmHost::defaultClassPath());
}

}  // namespace
