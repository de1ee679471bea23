// Feedback mail, store-page link, clipboard and device strings against the
// real JVM.
#include <gtest/gtest.h>

#include "Platform/AndroidDeviceTool.h"
#include "Platform/CopyForAndroid.h"
#include "Platform/InterfaceAndroidForFeed.h"
#include "Platform/InterfaceAndroidForRateUs.h"
#include "app/Platform/JavaFixture.h"
#include "engine/Log.h"

using platformtest::JavaCall;

namespace {

// JNI descriptor of a method that takes three Strings and returns nothing. JNI looks methods up by
// name and descriptor together, so a changed Java parameter list has to be matched here.
const char* const kMail = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
// The line breaks that open the mail body, ahead of the app name.
const std::string kThirteen(13, '\n');

// Tests script the Java side with answer(), run one native entry point and read back with calls()
// what reached Java: class, method, descriptor and arguments.
class MailDeviceTest : public platformtest::JavaFixture {
protected:
    // The sendEmail call among the calls of the test.
    JavaCall mailCall() {
        // Gives back the first match, passing over the device queries that come before it. Without
        // a match the failure is recorded but not fatal and an empty JavaCall comes back, so
        // callers assert args.size() before they index.
        for (const JavaCall& c : calls())
            if (c.method == "sendEmail") return c;
        ADD_FAILURE() << "no sendEmail call";
        return {};
    }
};

}  // namespace

// Follows one mail from the two device queries to the three arguments: subject, recipient and
// body. App name, version and recipient are not set here, so the expected text depends on the
// configuration the fixture starts with.
TEST_F(MailDeviceTest, MailCarriesConfigurationAndDevice) {
    answer("deviceType", "Pixel 7");
    answer("osVersion", "14");
    engine::LogCapture log;
    InterfaceAndroidForFeed::GetInstance()->sendEmail();

    // The device strings are asked first, then the mail goes out.
    const std::vector<JavaCall> all = calls();
    // Fatal on purpose: the lines below index elements 0 to 2.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].method, "getDeviceType");
    EXPECT_EQ(all[1].method, "getOSVersion");
    const JavaCall& mail = all[2];
    EXPECT_EQ(mail.cls, "AppActivity");
    EXPECT_EQ(mail.method, "sendEmail");
    EXPECT_EQ(mail.descriptor, kMail);
    ASSERT_EQ(mail.args.size(), 3u);
    EXPECT_EQ(mail.args[0], "Feedback");
    EXPECT_EQ(mail.args[1], "support@morvelstories.com");
    EXPECT_EQ(mail.args[2],
              kThirteen + "Morvel Stories\nApp Version:1.0.0\nDevice:Pixel 7\nAndroid Version:14");
    EXPECT_TRUE(log.contains("sendEmail1"));
    EXPECT_TRUE(log.contains("android_device:Pixel 7"));
    EXPECT_TRUE(log.contains("android_os:14"));
}

// Empty values drop neither a label nor a line break, and the mail still goes out. The subject
// stays "Feedback", so it comes from none of the three keys emptied here.
TEST_F(MailDeviceTest, MailWithEmptyValues) {
    configure({{"AppName", ""}, {"Version", ""}, {"EmailAddress", ""}});
    answer("deviceType", "");
    answer("osVersion", "");
    InterfaceAndroidForFeed::GetInstance()->sendEmail();
    const JavaCall mail = mailCall();
    ASSERT_EQ(mail.args.size(), 3u);
    EXPECT_EQ(mail.args[0], "Feedback");
    EXPECT_EQ(mail.args[1], "");
    // The empty app name leaves its own line break behind, so fourteen breaks in a row come before
    // "App Version:".
    EXPECT_EQ(mail.args[2], kThirteen + "\nApp Version:\nDevice:\nAndroid Version:");
}

// A null from Java becomes an empty string, unlike a Java call that fails, which gives a fallback
// text. The device type is left unanswered, so the mail shows the Java side's own "Desktop JVM".
TEST_F(MailDeviceTest, JavaNullOsVersionLeavesNothingAfterTheColon) {
    answer("osVersion", "(null)");
    engine::LogCapture log;
    EXPECT_EQ(AndroidDeviceTool::GetInstance()->getOSVersion(), "");
    // contains() compares whole lines, so this holds only if nothing follows the colon.
    EXPECT_TRUE(log.contains("android_os:"));
    InterfaceAndroidForFeed::GetInstance()->sendEmail();
    const JavaCall mail = mailCall();
    ASSERT_EQ(mail.args.size(), 3u);
    EXPECT_EQ(mail.args[2],
              kThirteen + "Morvel Stories\nApp Version:1.0.0\nDevice:Desktop JVM\nAndroid Version:");
}

// A Java exception must neither reach the C++ caller nor stay pending, because JNI permits very
// few calls while one is.
TEST_F(MailDeviceTest, MailOfAThrowingJavaSideStillLogs) {
    answer("throwFrom", "sendEmail");
    engine::LogCapture log;
    InterfaceAndroidForFeed::GetInstance()->sendEmail();
    EXPECT_TRUE(log.contains("sendEmail1"));
    // The exception was cleared: the next call goes through.
    desktop::JvmHost::clearSystemProperty("throwFrom");
    InterfaceAndroidForRateUs::GetInstance()->openRateURl("");
    // Only the last call is checked, so the test does not depend on whether the throwing sendEmail
    // was recorded too.
    EXPECT_EQ(calls().back().method, "openRateURl");
}

// Guards against caching: each getter has to make its own Java call and write its own log line.
TEST_F(MailDeviceTest, DeviceStringsAskJavaEveryTime) {
    answer("deviceType", "Pixel 7");
    answer("deviceOn", "on");
    answer("osVersion", "14");
    engine::LogCapture log;
    AndroidDeviceTool* tool = AndroidDeviceTool::GetInstance();
    EXPECT_EQ(tool->getDeviceType(), "Pixel 7");
    EXPECT_EQ(tool->getDevice_Nom(), "on");
    EXPECT_EQ(tool->getOSVersion(), "14");
    // Changing the answer halfway would expose a remembered value. The cup is not ASCII, so it
    // also checks that such text survives the way from Java to C++.
    answer("deviceType", "Tablet ☕");
    EXPECT_EQ(tool->getDeviceType(), "Tablet ☕");
    // ManagementCenter ends in the same Java method, which makes this the fifth recorded call.
    EXPECT_EQ(ManagementCenter::GetInstance()->getDeviceType(), "Tablet ☕");
    EXPECT_TRUE(log.contains("android_device:Pixel 7"));
    EXPECT_TRUE(log.contains("android_device_on:on"));
    EXPECT_TRUE(log.contains("android_os:14"));

    const std::vector<JavaCall> all = calls();
    ASSERT_EQ(all.size(), 5u);
    // In the order of the getters above. getDevice_Nom() is the odd one: its Java method is called
    // android_device_on.
    const std::vector<std::string> methods = {"getDeviceType", "android_device_on", "getOSVersion",
                                              "getDeviceType", "getDeviceType"};
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].cls, "DeviceTool");
        EXPECT_EQ(all[i].method, methods[i]);
        EXPECT_EQ(all[i].descriptor, "()Ljava/lang/String;");
    }
}

// The fallback for the device type is the same text that serves as its log prefix,
// "android_device".
TEST_F(MailDeviceTest, DeviceStringOfAThrowingJavaSideIsTheFallback) {
    answer("throwFrom", "getDeviceType");
    EXPECT_EQ(AndroidDeviceTool::GetInstance()->getDeviceType(), "android_device");
}

// No trimming, escaping or check for empty: spaces and "&" arrive as given, and "" still makes a
// call.
TEST_F(MailDeviceTest, StorePageLinkPassesItsArgumentUnchanged) {
    InterfaceAndroidForRateUs::GetInstance()->openRateURl("");
    InterfaceAndroidForRateUs::GetInstance()->openRateURl("com.morvel.story2");
    InterfaceAndroidForRateUs::GetInstance()->openRateURl(" odd id&x=1 ");
    const std::vector<JavaCall> all = calls();
    ASSERT_EQ(all.size(), 3u);
    const std::vector<std::string> args = {"", "com.morvel.story2", " odd id&x=1 "};
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].cls, "AppActivity");
        EXPECT_EQ(all[i].method, "openRateURl");
        EXPECT_EQ(all[i].descriptor, "(Ljava/lang/String;)V");
        EXPECT_EQ(all[i].args, std::vector<std::string>{args[i]});
    }
}

// The bundle id is put in front by copy() itself, since the caller passes only the text. Empty
// text is sent as well.
TEST_F(MailDeviceTest, CopySendsBundleIdThenText) {
    CopyForAndroid::GetInstance()->copy("Read story 2");
    CopyForAndroid::GetInstance()->copy("");
    const std::vector<JavaCall> all = calls();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].cls, "AppActivity");
    EXPECT_EQ(all[0].method, "mycopy");
    EXPECT_EQ(all[0].descriptor, "(Ljava/lang/String;Ljava/lang/String;)V");
    EXPECT_EQ(all[0].args, (std::vector<std::string>{"com.morvel.storyhub", "Read story 2"}));
    EXPECT_EQ(all[1].args, (std::vector<std::string>{"com.morvel.storyhub", ""}));
}
