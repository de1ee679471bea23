// The bridge against a Java side that lacks methods: the minimal jar's
// AppActivity has no screen-metric methods, and this binary defines empty
// DeviceTool and GAnalytics classes before anything loads the real ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/AndroidDeviceTool.h"
#include "Platform/AndroidThirdPartyManager.h"
#include "Platform/InterfaceAndroidForFeed.h"
#include "Platform/JavaClasses.h"
#include "app/Platform/JavaFixture.h"
#include "engine/JniHelper.h"
#include "engine/Log.h"

using platformtest::JavaCall;

namespace {

// Class file of "public final class <name> extends java.lang.Object" with no
// members at all, not even a constructor.
std::vector<uint8_t> emptyClassFile(const std::string& name) {
    std::vector<uint8_t> b = {0xCA, 0xFE, 0xBA, 0xBE, 0, 0, 0, 52, 0, 5};
    auto utf8 = [&b](const std::string& s) {
        b.push_back(1);
        b.push_back(static_cast<uint8_t>(s.size() >> 8));
        b.push_back(static_cast<uint8_t>(s.size() & 0xff));
        b.insert(b.end(), s.begin(), s.end());
    };
    utf8(name);                                   // #1
    b.insert(b.end(), {7, 0, 1});                 // #2 class #1
    utf8("java/lang/Object");                     // #3
    b.insert(b.end(), {7, 0, 3});                 // #4 class #3
    b.insert(b.end(), {0x00, 0x31,                // public final super
                       0, 2, 0, 4,                // this, super
                       0, 0, 0, 0, 0, 0, 0, 0});  // no interfaces, fields, methods, attributes
    return b;
}

// Defines the empty class in the system class loader, where JNI's FindClass
// looks first, so that the jar's class of that name is never loaded.
bool defineEmptyClass(const char* name) {
    JNIEnv* env = engine::JniHelper::getEnv();
    if (!env) return false;
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    jmethodID getSystem =
        env->GetStaticMethodID(loaderClass, "getSystemClassLoader", "()Ljava/lang/ClassLoader;");
    jobject loader = env->CallStaticObjectMethod(loaderClass, getSystem);
    const std::vector<uint8_t> bytes = emptyClassFile(name);
    jclass defined = env->DefineClass(name, loader, reinterpret_cast<const jbyte*>(bytes.data()),
                                      static_cast<jsize>(bytes.size()));
    const bool ok = defined != nullptr && !engine::JniHelper::checkException(env, "DefineClass");
    if (defined) env->DeleteLocalRef(defined);
    env->DeleteLocalRef(loader);
    env->DeleteLocalRef(loaderClass);
    return ok;
}

class MinimalJavaTest : public platformtest::JavaFixture {
protected:
    MinimalJavaTest() : JavaFixture(desktop::JvmHost::minimalClassPath()) {}

    void SetUp() override {
        JavaFixture::SetUp();
        if (HasFatalFailure()) return;
        static const bool defined =
            defineEmptyClass(JavaClasses::deviceTool()) && defineEmptyClass(JavaClasses::gAnalytics());
        ASSERT_TRUE(defined) << "cannot define the empty Java classes";
    }
};

}  // namespace

TEST_F(MinimalJavaTest, MissingScreenMetricsGiveTheLayoutWithoutStatusBar) {
    answer("androidVersion", "0");
    answer("statusBarHeightInHome", "625");
    answer("bottomStatusHeight", "625");
    engine::LogCapture log;
    EXPECT_TRUE(AndroidThirdPartyManager::GetInstance()->getAndroidVesion());
    EXPECT_TRUE(log.contains("state1\x10==1"));
    EXPECT_FLOAT_EQ(AndroidThirdPartyManager::GetInstance()->getstatusBarHeightInHome(), 0.0f);
    EXPECT_FLOAT_EQ(AndroidThirdPartyManager::GetInstance()->getBottomStatusHeight(), 0.0f);
    // Only the engine's lookup lines, one per missing method, and no Java call.
    EXPECT_EQ(log.countContaining("JNI: "), 3u);
    EXPECT_TRUE(calls().empty());
}

TEST_F(MinimalJavaTest, TheRestOfAppActivityIsThere) {
    AndroidThirdPartyManager::GetInstance()->openURl("https://www.morvelstories.com/privacy");
    const JavaCall call = onlyCall();
    EXPECT_EQ(call.method, "openURl");
    EXPECT_EQ(call.args, std::vector<std::string>{"https://www.morvelstories.com/privacy"});
}

TEST_F(MinimalJavaTest, MissingDeviceToolGivesTheFallbacks) {
    engine::LogCapture log;
    AndroidDeviceTool* tool = AndroidDeviceTool::GetInstance();
    EXPECT_EQ(tool->getDeviceType(), "android_device");
    EXPECT_EQ(tool->getDevice_Nom(), "android_device_on");
    EXPECT_EQ(tool->getOSVersion(), "android_os");
    EXPECT_TRUE(log.contains("android_device:android_device"));
    EXPECT_TRUE(log.contains("android_device_on:android_device_on"));
    EXPECT_TRUE(log.contains("android_os:android_os"));
    EXPECT_TRUE(calls().empty());
}

TEST_F(MinimalJavaTest, MailCarriesTheDeviceFallbacks) {
    engine::LogCapture log;
    InterfaceAndroidForFeed::GetInstance()->sendEmail();
    EXPECT_TRUE(log.contains("sendEmail1"));
    const JavaCall mail = onlyCall();
    EXPECT_EQ(mail.method, "sendEmail");
    ASSERT_EQ(mail.args.size(), 3u);
    EXPECT_EQ(mail.args[2],
              std::string(13, '\n') +
                  "Morvel Stories\nApp Version:1.0.0\nDevice:android_device\nAndroid Version:android_os");
}

TEST_F(MinimalJavaTest, MissingAnalyticsMethodStillWritesTheDebugLine) {
    AndroidThirdPartyManager::GetInstance()->view_menu();
    AndroidThirdPartyManager::GetInstance()->select_content("eastern", "KIV10001");
    AndroidThirdPartyManager::GetInstance()->StoryGitIt("KIV10001");
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(fireRecords(), std::string(platformtest::kStamp) + "firebase: view_menu\n" +
                                 platformtest::kStamp + "firebase: select_content (eastern, KIV10001)\n" +
                                 platformtest::kStamp + "firebase: KIV10001_get_it\n");
}
