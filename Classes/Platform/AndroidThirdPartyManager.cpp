/*
 * Passes the app's requests to static Java methods through JniHelper: layout queries and sharing
 * go to the activity class, analytics events to the gAnalytics class. The queries substitute a
 * fixed value when the Java method is not found. Share calls that send a story take it from
 * StorageCenter's current record, so that story must have been made current first. Analytics calls
 * write a debug line before calling Java, and the helpers at the end derive a story's code and
 * content type from its record.
 */
#include "Platform/AndroidThirdPartyManager.h"

#include <new>

#include "Config/CatalogueRules.h"
#include "Config/ManagementCenter.h"
#include "Platform/JavaClasses.h"
#include "Platform/Utf8Text.h"
#include "Storage/DebugMessage.h"
#include "Storage/StorageCenter.h"
#include "engine/JniHelper.h"
#include "engine/Log.h"

namespace {

// JNI signatures: parameter types in parentheses, then V for a void return. Each must match the
// Java method exactly, or the lookup fails at run time while the C++ still compiles.
const char* const kVoid = "()V";
const char* const kOneString = "(Ljava/lang/String;)V";
const char* const kTwoStrings = "(Ljava/lang/String;Ljava/lang/String;)V";

// A missing key reads as an empty string, so callers can join fields without checking first.
std::string field(const AppRecord& record, const char* key) {
    auto it = record.find(key);
    return it == record.end() ? std::string() : it->second;
}

}  // namespace

// Created on the first call and kept for the life of the process; nothing here deletes it.
AndroidThirdPartyManager* AndroidThirdPartyManager::GetInstance() {
    static AndroidThirdPartyManager* instance = new (std::nothrow) AndroidThirdPartyManager();
    return instance;
}

// The flag lets callers tell a missing method from a Java answer of 0, since both return 0 here.
int AndroidThirdPartyManager::callIntMethod(const char* method, bool& found) {
    int value = 0;
    found = engine::JniHelper::callStaticIntMethod(JavaClasses::appActivity(), method, "()I", value);
    return found ? value : 0;
}

// Only an answer of 0 gives false; any other number, negative ones included, gives true. A missing
// method arrives as 0 with found false, so it must be replaced by 1 before the comparison.
bool AndroidThirdPartyManager::getAndroidVesion() {
    bool found = false;
    int state = callIntMethod("getAndroidVesion", found);
    // Without the method the layouts take the variant without a status-bar offset.
    if (!found) state = 1;
    if (state == 0) {
        // The \x10 escape puts one control byte into the text. It ends at the % because that is no
        // hex digit; a digit or a letter from a to f there would be read as part of the escape.
        engine::log("state1==\x10%d", state);
        return false;
    }
    engine::log("state1\x10==%d", state);
    return true;
}

// Java's int carries four decimal places: 345 becomes 0.0345. Dividing as float matters, since
// integer division would turn every value below 10000 into 0.
float AndroidThirdPartyManager::getstatusBarHeightInHome() {
    bool found = false;
    const int value = callIntMethod("getstatusBarHeightInHome", found);
    return found ? static_cast<float>(value) / 10000.0f : 0.0f;
}

// Uses the same scale of 10000 as the height above, so both Java methods must keep to it.
float AndroidThirdPartyManager::getBottomStatusHeight() {
    bool found = false;
    const int value = callIntMethod("getBottomStatusHeight", found);
    return found ? static_cast<float>(value) / 10000.0f : 0.0f;
}

void AndroidThirdPartyManager::showMessageOfWebView(const std::string& title, const std::string& message) {
    engine::log("结束加载WebView 超时 弹窗");
    engine::JniHelper::callStaticVoidMethod(JavaClasses::appActivity(), "showMessageOfWebView", kTwoStrings,
                                            title, message);
}

// Built from the configuration on each call. Host and bundle id are inserted unescaped, so they
// must already be valid in a URL.
std::string AndroidThirdPartyManager::getStorePageLink() {
    ManagementCenter* config = ManagementCenter::GetInstance();
    return "http://" + config->getStoreHost() + "/store/apps/details?id=" + config->getBundleId();
}

void AndroidThirdPartyManager::shareFacebook() {
    engine::JniHelper::callStaticVoidMethod(JavaClasses::appActivity(), "shareFacebook", kVoid);
}

// Sends the icon first and the share text second, without the store link that shareMore and
// shareMessage append. Both parameters are strings, so swapping them would still compile.
void AndroidThirdPartyManager::shareTwitter() {
    const AppRecord story = StorageCenter::GetInstance()->getCurrentAppData();
    engine::JniHelper::callStaticVoidMethod(JavaClasses::appActivity(), "shareTwitter", kTwoStrings,
                                            field(story, "icon"), field(story, "share"));
}

// The Java method has a different name from this one; the string is what the lookup uses.
void AndroidThirdPartyManager::shareInstagram() {
    engine::JniHelper::callStaticVoidMethod(JavaClasses::appActivity(), "createInstagramIntent", kVoid);
}

void AndroidThirdPartyManager::shareMore() {
    const AppRecord story = StorageCenter::GetInstance()->getCurrentAppData();
    // The link goes on its own line after the share text. A story without share text yields a line
    // break followed by the link.
    const std::string text = field(story, "share") + "\n" + getStorePageLink();
    engine::JniHelper::callStaticVoidMethod(JavaClasses::appActivity(), "shareMore", kTwoStrings,
                                            field(story, "icon"), text);
}

void AndroidThirdPartyManager::shareMessage() {
    const AppRecord story = StorageCenter::GetInstance()->getCurrentAppData();
    const std::string text = field(story, "share") + "\n" + getStorePageLink();
    engine::JniHelper::callStaticVoidMethod(JavaClasses::appActivity(), "sendSMS", kTwoStrings,
                                            field(story, "icon"), text);
}

void AndroidThirdPartyManager::setFireNoti() {}

void AndroidThirdPartyManager::openURl(const std::string& url) {
    engine::JniHelper::callStaticVoidMethod(JavaClasses::appActivity(), "openURl", kOneString, url);
}

// ---- analytics -------------------------------------------------------------

void AndroidThirdPartyManager::analyticsEvent(const std::string& debugLine, const char* method) {
    // Written before the Java call, so the debug line records that the event was attempted, not
    // that it was delivered.
    DebugMessage::GetInstance()->writeDebugInfo(debugLine);
    engine::JniHelper::callStaticVoidMethod(JavaClasses::gAnalytics(), method, kVoid);
}

// In these wrappers the first string only feeds the debug log, while the second must name a static
// Java method without parameters.
void AndroidThirdPartyManager::view_menu() { analyticsEvent("firebase: view_menu\n", "view_menu"); }

void AndroidThirdPartyManager::menu_rate_us() { analyticsEvent("firebase: menu_rate_us\n", "menu_rate_us"); }

void AndroidThirdPartyManager::menu_contact_us() {
    analyticsEvent("firebase: menu_contact_us\n", "menu_contact_us");
}

void AndroidThirdPartyManager::menu_contact_us_yes() {
    analyticsEvent("firebase: menu_contact_us_yes\n", "menu_contact_us_yes");
}

void AndroidThirdPartyManager::menu_facebook() {
    analyticsEvent("firebase: menu_facebook\n", "menu_facebook");
}

void AndroidThirdPartyManager::rate_us_popup1_yes() {
    analyticsEvent("firebase: rate_us_popup1_yes\n", "rate_us_popup1_yes");
}

void AndroidThirdPartyManager::rate_us_popup1_later() {
    analyticsEvent("firebase: rate_us_popup1_later\n", "rate_us_popup1_later");
}

void AndroidThirdPartyManager::rate_us_popup2_yes() {
    analyticsEvent("firebase: rate_us_popup2_yes\n", "rate_us_popup2_yes");
}

void AndroidThirdPartyManager::rate_us_popup2_no() {
    analyticsEvent("firebase: rate_us_popup2_no\n", "rate_us_popup2_no");
}

void AndroidThirdPartyManager::push_notification_popup() {
    analyticsEvent("firebase: push_notification_popup\n", "push_notification_popup");
}

void AndroidThirdPartyManager::push_notification_popup_allow() {
    analyticsEvent("firebase: push_notification_popup_allow\n", "push_notification_popup_allow");
}

// Bypasses analyticsEvent, which can only call methods without parameters; Java expects the type
// before the code.
void AndroidThirdPartyManager::select_content(const std::string& type, const std::string& code) {
    DebugMessage::GetInstance()->writeDebugInfo("firebase: select_content (" + type + ", " + code + ")\n");
    engine::JniHelper::callStaticVoidMethod(JavaClasses::gAnalytics(), "select_content", kTwoStrings, type,
                                            code);
}

void AndroidThirdPartyManager::like_item(const std::string& code) {
    DebugMessage::GetInstance()->writeDebugInfo("firebase: like_item (" + code + ")\n");
    engine::JniHelper::callStaticVoidMethod(JavaClasses::gAnalytics(), "like_item", kOneString, code);
}

void AndroidThirdPartyManager::share(const std::string& code) {
    DebugMessage::GetInstance()->writeDebugInfo("firebase: share (" + code + ")\n");
    engine::JniHelper::callStaticVoidMethod(JavaClasses::gAnalytics(), "share", kOneString, code);
}

void AndroidThirdPartyManager::StoryGitIt(const std::string& code) {
    // The event name is completed here, so Java receives "ABC_get_it" for the code "ABC", whereas
    // like_item and share pass the bare code.
    const std::string event = code + "_get_it";
    DebugMessage::GetInstance()->writeDebugInfo("firebase: " + event + "\n");
    engine::JniHelper::callStaticVoidMethod(JavaClasses::gAnalytics(), "StoryGitIt", kOneString, event);
}

// ---- story code helpers ----------------------------------------------------

// The first 8 characters, never a cut inside one: the code goes to Java and
// into the debug log, which must get valid UTF-8.
std::string AndroidThirdPartyManager::getStoryCodeAsStored(const AppRecord& story) {
    // The code comes from the picture name: "cover_01.png" gives "cover_01", with its case kept.
    return Utf8Text::firstCharacters(field(story, "icon"), 8);
}

// Upper-cases a copy, so the record stays as it was: "cover_01" becomes "COVER_01". Going byte by
// byte cannot damage UTF-8, because the bytes of a multi-byte character all lie outside a to z.
std::string AndroidThirdPartyManager::getStoryCode(const AppRecord& story) {
    std::string code = getStoryCodeAsStored(story);
    // ASCII letters only, as analytics have always had them; other characters
    // are kept as they are (no locale decides the code).
    for (char& c : code)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return code;
}

std::string AndroidThirdPartyManager::getContentType(const AppRecord& story) {
    // A record without a content type reaches the rule as an empty string, so CatalogueRules
    // decides what is reported for it.
    return CatalogueRules::contentTypeForAnalytics(field(story, "content_type"));
}
