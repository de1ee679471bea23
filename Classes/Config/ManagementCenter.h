// Configuration values from "kiv/AppConfigs.plist", the language folder and
// the UI folder.
#pragma once

#include <string>

#include "Config/PackDescription.h"

class ManagementCenter {
public:
    // The two UI folders; the launch picks one from the window's ratio.
    static constexpr const char* kPhoneUiFolder = PackDescription::kPhone.uiFolder;
    static constexpr const char* kTabletUiFolder = PackDescription::kTablet.uiFolder;

    static ManagementCenter* GetInstance();
    // Drops the singleton so the next GetInstance() reads the property list again (tests only).
    static void resetForTests();

    void setUiPath(std::string path);
    std::string getUiPath();
    // True when the launch chose the tablet layout ("ui_pad/").
    bool isTabletLayout();
    // Always the English folder; also refreshes the cached copy.
    std::string getResPath();
    std::string getLanguage();
    // Value under key in the "Android" dictionary, read from the file on every call.
    std::string getValueForConfig(const std::string& key);

    std::string getAppId();
    std::string getAppName();
    std::string getEmailAddress();
    std::string getBundleId();
    std::string getVersion();
    std::string getFlurryID();
    // True only for the one-character value "1".
    bool getIsDebug();
    std::string getDeviceType();
    std::string getOSVersion();
    // Nothing to mark on this platform.
    void addSkipBackupAttributeToItemAtPath(const std::string& path);

    // Publisher addresses; a missing or empty key gives the description's fallback.
    std::string getFacebookPage();
    std::string getPrivacyPolicy();
    std::string getStoreHost();

private:
    ManagementCenter();
    std::string configOrDefault(const std::string& key);

    std::string resPath;
    std::string uiPath;
    std::string appId;
    std::string appName;
    std::string emailAddress;
    std::string bundleId;
    std::string version;
    std::string isDebug;
    std::string flurryID;
};
