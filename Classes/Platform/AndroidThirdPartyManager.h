// Everything the screens ask of the Java side except mail, rate link,
// clipboard and device strings: screen metrics, the web view's message box,
// the share targets, opening a URL, and one operation per analytics event.
//
// Each analytics event first writes its "firebase: ..." line to the debug
// log and then calls the GAnalytics method of the same name; a missing Java
// method is skipped.
#pragma once

#include <string>

#include "Config/FileManagement.h"

class AndroidThirdPartyManager {
public:
    static AndroidThirdPartyManager* GetInstance();

    // --- screen metrics (AppActivity) ----------------------------------
    // False only when Java answers 0; a missing method counts as true.
    bool getAndroidVesion();
    // Fractions of the window height (Java int / 10000); 0 when missing.
    float getstatusBarHeightInHome();
    float getBottomStatusHeight();

    void showMessageOfWebView(const std::string& title, const std::string& message);

    // --- sharing and URLs (AppActivity) --------------------------------
    // These read the current story from StorageCenter.
    void shareFacebook();
    void shareTwitter();
    void shareInstagram();
    void shareMore();
    void shareMessage();
    // Notifications need nothing on the native side.
    void setFireNoti();
    void openURl(const std::string& url);

    // "http://" + store host + "/store/apps/details?id=" + this app's bundle id.
    std::string getStorePageLink();

    // --- analytics events (GAnalytics) ---------------------------------
    void view_menu();
    void menu_rate_us();
    void menu_contact_us();
    void menu_contact_us_yes();
    void menu_facebook();
    void rate_us_popup1_yes();
    void rate_us_popup1_later();
    void rate_us_popup2_yes();
    void rate_us_popup2_no();
    void select_content(const std::string& type, const std::string& code);
    void like_item(const std::string& code);
    void push_notification_popup();
    void push_notification_popup_allow();
    void share(const std::string& code);
    // Sends code + "_get_it"; callers pass the code as stored (not upper-cased).
    void StoryGitIt(const std::string& code);

    // --- helpers for the screens that report events ---------------------
    // The first 8 bytes of the story's "icon" (all of it when shorter).
    static std::string getStoryCodeAsStored(const AppRecord& story);
    // The same, upper-cased byte by byte (ASCII): for select_content,
    // like_item and share.
    static std::string getStoryCode(const AppRecord& story);
    // "JP" -> "eastern", "WS" -> "western", anything else unchanged.
    static std::string getContentType(const AppRecord& story);

private:
    AndroidThirdPartyManager() = default;
    void analyticsEvent(const std::string& debugLine, const char* method);
    int callIntMethod(const char* method, bool& found);
};
