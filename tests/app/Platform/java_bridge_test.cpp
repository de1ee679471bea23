// The Java bridge against the real JVM: analytics events, screen metrics,
// the web view's message box, share targets and opening a URL.
#include <gtest/gtest.h>

#include <functional>

#include "Platform/AndroidThirdPartyManager.h"
#include "app/Platform/JavaFixture.h"
#include "engine/Log.h"

using platformtest::JavaCall;

namespace {

// JNI method descriptors: the parentheses hold the parameter types, Ljava/lang/String; stands for
// one String and the final V for a void return. They are compared as text with the descriptor in
// the call log, so a changed parameter list on either side of the bridge fails here.
const char* const kVoid = "()V";
const char* const kS = "(Ljava/lang/String;)V";
const char* const kSS = "(Ljava/lang/String;Ljava/lang/String;)V";

AndroidThirdPartyManager* atpm() { return AndroidThirdPartyManager::GetInstance(); }

// One row of the event table: fire triggers the event, method, descriptor and args are what the
// Java call log must then hold, and debugLine is the expected debug text. debugLine carries its
// own newline but no time stamp; the test puts the stamp in front.
struct EventCase {
    std::function<void()> fire;
    std::string method;
    std::string descriptor;
    std::vector<std::string> args;
    std::string debugLine;
};

class JavaBridgeTest : public platformtest::JavaFixture {};

}  // namespace

// Fires the events one after another within a single test, so both logs grow by one entry per row
// and the row index gives the number of calls expected so far.
TEST_F(JavaBridgeTest, EveryAnalyticsEventWritesItsLineThenCallsGAnalytics) {
    // The StoryGitIt row differs from its neighbours: the bridge appends "_get_it" to the code, so
    // "ab12cd34" arrives as "ab12cd34_get_it", and the debug line holds that joined text instead
    // of the method name.
    const std::vector<EventCase> events = {
        {[] { atpm()->view_menu(); }, "view_menu", kVoid, {}, "firebase: view_menu\n"},
        {[] { atpm()->menu_rate_us(); }, "menu_rate_us", kVoid, {}, "firebase: menu_rate_us\n"},
        {[] { atpm()->menu_contact_us(); }, "menu_contact_us", kVoid, {}, "firebase: menu_contact_us\n"},
        {[] { atpm()->menu_contact_us_yes(); },
         "menu_contact_us_yes",
         kVoid,
         {},
         "firebase: menu_contact_us_yes\n"},
        {[] { atpm()->menu_facebook(); }, "menu_facebook", kVoid, {}, "firebase: menu_facebook\n"},
        {[] { atpm()->rate_us_popup1_yes(); },
         "rate_us_popup1_yes",
         kVoid,
         {},
         "firebase: rate_us_popup1_yes\n"},
        {[] { atpm()->rate_us_popup1_later(); },
         "rate_us_popup1_later",
         kVoid,
         {},
         "firebase: rate_us_popup1_later\n"},
        {[] { atpm()->rate_us_popup2_yes(); },
         "rate_us_popup2_yes",
         kVoid,
         {},
         "firebase: rate_us_popup2_yes\n"},
        {[] { atpm()->rate_us_popup2_no(); },
         "rate_us_popup2_no",
         kVoid,
         {},
         "firebase: rate_us_popup2_no\n"},
        {[] { atpm()->push_notification_popup(); },
         "push_notification_popup",
         kVoid,
         {},
         "firebase: push_notification_popup\n"},
        {[] { atpm()->push_notification_popup_allow(); },
         "push_notification_popup_allow",
         kVoid,
         {},
         "firebase: push_notification_popup_allow\n"},
        {[] { atpm()->select_content("western", "AB12CD34"); },
         "select_content",
         kSS,
         {"western", "AB12CD34"},
         "firebase: select_content (western, AB12CD34)\n"},
        {[] { atpm()->like_item("AB12CD34"); },
         "like_item",
         kS,
         {"AB12CD34"},
         "firebase: like_item (AB12CD34)\n"},
        {[] { atpm()->share("AB12CD34"); }, "share", kS, {"AB12CD34"}, "firebase: share (AB12CD34)\n"},
        {[] { atpm()->StoryGitIt("ab12cd34"); },
         "StoryGitIt",
         kS,
         {"ab12cd34_get_it"},
         "firebase: ab12cd34_get_it\n"},
    };

    // Collects the whole expected log, compared once after the loop, so that a missing, doubled or
    // misplaced record shows up as well as a wrong one.
    std::string expectedRecords;
    for (size_t i = 0; i < events.size(); ++i) {
        const EventCase& e = events[i];
        e.fire();
        expectedRecords += std::string(platformtest::kStamp) + e.debugLine;
        const std::vector<JavaCall> all = calls();
        // Must stop the test on a mismatch: back() on an empty vector is undefined, and with a
        // wrong count the last entry need not belong to this event. An event that makes two calls
        // is caught at its own row.
        ASSERT_EQ(all.size(), i + 1) << e.method;
        EXPECT_EQ(all.back().cls, "GAnalytics") << e.method;
        EXPECT_EQ(all.back().method, e.method);
        EXPECT_EQ(all.back().descriptor, e.descriptor) << e.method;
        EXPECT_EQ(all.back().args, e.args) << e.method;
    }
    // One record per event, in order, each the stamp followed by the line.
    EXPECT_EQ(fireRecords(), expectedRecords);
    // Analytics records go to the other debug file; this one still holds nothing but the header
    // written when it was created.
    EXPECT_EQ(readWritable("kiv/DebugInfoAd"), platformtest::kHeader);
}

// The texts cover UTF-8 sequences of two bytes (Cyrillic), three (the Chinese characters and the
// cup) and four (the clef). The clef matters most: JNI's modified UTF-8 writes it as a surrogate
// pair of two three-byte sequences, so plain UTF-8 bytes handed to NewStringUTF would not arrive
// as the same character.
TEST_F(JavaBridgeTest, EventTextsReachJavaAsUtf8) {
    atpm()->select_content("восток", "故事☕𝄞");
    const JavaCall call = onlyCall();
    EXPECT_EQ(call.args, (std::vector<std::string>{"восток", "故事☕𝄞"}));
    EXPECT_EQ(fireRecords(),
              std::string(platformtest::kStamp) + "firebase: select_content (восток, 故事☕𝄞)\n");
}

TEST_F(JavaBridgeTest, StoryCodesFromTheIconField) {
    // Expected results for one icon field: upper is what getStoryCode returns, asStored what
    // getStoryCodeAsStored returns. Both take the same leading characters and differ only in
    // letter case.
    struct CodeCase {
        std::string icon;
        std::string upper;
        std::string asStored;
    };
    // Both codes keep up to 8 valid characters. In the clef row a, b, the clef and d to h make 8,
    // which is 11 bytes. A dropped byte does not use up a place: after "abc" and the bad byte, d
    // to h still fit. The literals are split after the escapes because a hex escape swallows every
    // hex digit that follows, and c, d and e are hex digits.
    const std::vector<CodeCase> cases = {
        {"ab12cd34_icon.png", "AB12CD34", "ab12cd34"},
        {"ab1", "AB1", "ab1"},  // shorter than 8: the whole field
        {"", "", ""},           // no icon
        // Characters, not bytes; only ASCII letters change case.
        {"Ké12xyzw_icon.png", "Ké12XYZW", "Ké12xyzw"},
        {"abcdefgé_icon.png", "ABCDEFGé", "abcdefgé"},
        {"ab\xF0\x9D\x84\x9E"
         "defghij",
         "AB\xF0\x9D\x84\x9E"
         "DEFGH",
         "ab\xF0\x9D\x84\x9E"
         "defgh"},
        // Bytes that are no character are left out, never sent on.
        {"abc\xFF"
         "defghij",
         "ABCDEFGH", "abcdefgh"},
        {"abcdefg\xC3", "ABCDEFG", "abcdefg"},
        {"ab\xED\xA0\x80"
         "cd",
         "ABCD", "abcd"},  // a surrogate
    };
    for (const CodeCase& c : cases) {
        AppRecord story;
        // For the empty row the key is left out altogether, so that row covers a record without
        // the field, not one with an empty value.
        if (!c.icon.empty()) story["icon"] = c.icon;
        EXPECT_EQ(AndroidThirdPartyManager::getStoryCode(story), c.upper) << c.icon;
        EXPECT_EQ(AndroidThirdPartyManager::getStoryCodeAsStored(story), c.asStored) << c.icon;
    }

    // The get-it event sends the code as stored; the others the upper-case one.
    AppRecord story;
    story["icon"] = "ab12cd34_icon.png";
    atpm()->like_item(AndroidThirdPartyManager::getStoryCode(story));
    atpm()->share(AndroidThirdPartyManager::getStoryCode(story));
    atpm()->StoryGitIt(AndroidThirdPartyManager::getStoryCodeAsStored(story));
    // The suffix is added after the code is taken, so a short code keeps it whole: "ab1" becomes
    // "ab1_get_it".
    story["icon"] = "ab1";
    atpm()->StoryGitIt(AndroidThirdPartyManager::getStoryCodeAsStored(story));
    const std::vector<JavaCall> all = calls();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].args, std::vector<std::string>{"AB12CD34"});
    EXPECT_EQ(all[1].args, std::vector<std::string>{"AB12CD34"});
    EXPECT_EQ(all[2].args, std::vector<std::string>{"ab12cd34_get_it"});
    EXPECT_EQ(all[3].args, std::vector<std::string>{"ab1_get_it"});
}

// A code cut after 7 bytes would end inside the "é": Java would get U+FFFD
// and the debug log a broken byte.
TEST_F(JavaBridgeTest, AStoryCodeEndingInAWideCharacterReachesJavaAndTheLogWhole) {
    AppRecord story;
    // The "é" is the eighth character but fills bytes 8 and 9, so the code is 8 characters in 9
    // bytes. It also stays lower-case, as only ASCII letters are changed.
    story["icon"] = "abcdefgé_icon.png";
    atpm()->like_item(AndroidThirdPartyManager::getStoryCode(story));
    EXPECT_EQ(onlyCall().args, std::vector<std::string>{"ABCDEFGé"});
    EXPECT_EQ(fireRecords(), std::string(platformtest::kStamp) + "firebase: like_item (ABCDEFGé)\n");
}

TEST_F(JavaBridgeTest, ContentTypes) {
    // The match is exact and case-sensitive: "JP" is translated while "jp" passes through
    // unchanged.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"JP", "eastern"}, {"WS", "western"}, {"jp", "jp"}, {"KR", "KR"}, {"", ""}};
    for (const auto& c : cases) {
        AppRecord story;
        story["content_type"] = c.first;
        EXPECT_EQ(AndroidThirdPartyManager::getContentType(story), c.second) << c.first;
    }
    // A record without the key gives the same empty result as an empty value.
    EXPECT_EQ(AndroidThirdPartyManager::getContentType(AppRecord{}), "");
}

TEST_F(JavaBridgeTest, ScreenMetrics) {
    // Java answers with whole numbers in ten-thousandths, which the bridge turns into fractions:
    // 625 / 10000 = 0.0625 and 1250 / 10000 = 0.125.
    answer("statusBarHeightInHome", "625");
    answer("bottomStatusHeight", "1250");
    EXPECT_FLOAT_EQ(atpm()->getstatusBarHeightInHome(), 0.0625f);
    EXPECT_FLOAT_EQ(atpm()->getBottomStatusHeight(), 0.125f);

    engine::LogCapture log;
    answer("androidVersion", "0");
    // Zero gives false. The log text has a control byte, after the "==" here and before it in the
    // non-zero case; the literal below is split because "\x100" would be read as one escape.
    EXPECT_FALSE(atpm()->getAndroidVesion());
    EXPECT_TRUE(
        log.contains("state1==\x10"
                     "0"));
    answer("androidVersion", "29");
    EXPECT_TRUE(atpm()->getAndroidVesion());
    EXPECT_TRUE(log.contains("state1\x10==29"));
    // A negative answer counts as true like 29 does, so the comparison is with zero and not a test
    // for a positive number.
    answer("androidVersion", "-1");
    EXPECT_TRUE(atpm()->getAndroidVesion());

    const std::vector<JavaCall> all = calls();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0].method, "getstatusBarHeightInHome");
    EXPECT_EQ(all[1].method, "getBottomStatusHeight");
    for (const JavaCall& c : all) {
        EXPECT_EQ(c.cls, "AppActivity");
        EXPECT_EQ(c.descriptor, "()I");
    }
}

TEST_F(JavaBridgeTest, AJavaExceptionGivesTheDefault) {
    // The answers are chosen to differ from the defaults: without the exception 625 would give
    // 0.0625, and a version of 0 would give false. The 0.0 and the true below can therefore come
    // only from the exception path.
    answer("statusBarHeightInHome", "625");
    answer("throwFrom", "getstatusBarHeightInHome");
    EXPECT_FLOAT_EQ(atpm()->getstatusBarHeightInHome(), 0.0f);
    answer("throwFrom", "getAndroidVesion");
    answer("androidVersion", "0");
    EXPECT_TRUE(atpm()->getAndroidVesion());
    // The bridge is usable afterwards: no exception was left pending.
    desktop::JvmHost::clearSystemProperty("throwFrom");
    // JNI forbids most calls while an exception is pending, so a correct value here shows that the
    // bridge cleared it.
    EXPECT_FLOAT_EQ(atpm()->getstatusBarHeightInHome(), 0.0625f);
}

TEST_F(JavaBridgeTest, MessageBoxOfTheWebView) {
    engine::LogCapture log;
    atpm()->showMessageOfWebView("Timeout", "The page did not load.");
    EXPECT_TRUE(log.contains("结束加载WebView 超时 弹窗"));
    const JavaCall call = onlyCall();
    EXPECT_EQ(call.cls, "AppActivity");
    EXPECT_EQ(call.method, "showMessageOfWebView");
    EXPECT_EQ(call.descriptor, kSS);
    EXPECT_EQ(call.args, (std::vector<std::string>{"Timeout", "The page did not load."}));
}

TEST_F(JavaBridgeTest, ShareTargetsCarryTheCurrentStory) {
    configure({{"StoreHost", "play.example.com"}});
    AppRecord story;
    story["icon"] = "KIV10002_icon.png";
    story["share"] = "Read story 2";
    // The share methods take no story argument; they read the current record from StorageCenter,
    // so it has to be set before the first of them runs.
    StorageCenter::GetInstance()->setCurrentAppData(story);
    const std::string link = "http://play.example.com/store/apps/details?id=com.morvel.storyhub";
    EXPECT_EQ(atpm()->getStorePageLink(), link);

    atpm()->shareFacebook();
    atpm()->shareTwitter();
    atpm()->shareMore();
    atpm()->shareMessage();
    atpm()->shareInstagram();
    atpm()->setFireNoti();  // nothing reaches Java
    atpm()->openURl("https://www.facebook.com/morvelstories");

    const std::vector<JavaCall> all = calls();
    ASSERT_EQ(all.size(), 6u);
    // Some Java names differ from the C++ ones: shareMessage calls sendSMS and shareInstagram
    // calls createInstagramIntent. The icon field is passed whole, not cut to a story code, and
    // only shareMore and sendSMS get the store link, on a line of its own after the text.
    const std::vector<std::tuple<std::string, std::string, std::vector<std::string>>> expected = {
        {"shareFacebook", kVoid, {}},
        {"shareTwitter", kSS, {"KIV10002_icon.png", "Read story 2"}},
        {"shareMore", kSS, {"KIV10002_icon.png", "Read story 2\n" + link}},
        {"sendSMS", kSS, {"KIV10002_icon.png", "Read story 2\n" + link}},
        {"createInstagramIntent", kVoid, {}},
        {"openURl", kS, {"https://www.facebook.com/morvelstories"}},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(all[i].cls, "AppActivity") << all[i];
        EXPECT_EQ(all[i].method, std::get<0>(expected[i]));
        EXPECT_EQ(all[i].descriptor, std::get<1>(expected[i])) << all[i];
        EXPECT_EQ(all[i].args, std::get<2>(expected[i])) << all[i];
    }
    // No analytics records from sharing itself.
    EXPECT_EQ(fireRecords(), "");
}

TEST_F(JavaBridgeTest, ShareTextsOfAStoryWithoutShareOrIcon) {
    // With neither field in the record, both arguments are still sent, as empty strings, and the
    // newline before the link stays even though no text precedes it.
    StorageCenter::GetInstance()->setCurrentAppData(AppRecord{{"name", "Story 1"}});
    const std::string link = atpm()->getStorePageLink();
    // The configured default host and the hub's own bundle id.
    EXPECT_EQ(link, "http://play.google.com/store/apps/details?id=com.morvel.storyhub");
    atpm()->shareTwitter();
    atpm()->shareMore();
    atpm()->shareMessage();
    const std::vector<JavaCall> all = calls();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].args, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(all[1].args, (std::vector<std::string>{"", "\n" + link}));
    EXPECT_EQ(all[2].args, (std::vector<std::string>{"", "\n" + link}));
}
