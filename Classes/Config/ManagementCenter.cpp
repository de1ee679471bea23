/*
 * Serves the hub's settings from the configuration property list and keeps the UI folder of the
 * running layout. The constructor copies seven settings into fields and their getters return those
 * copies, while getValueForConfig() and the publisher addresses read the file again at each call.
 * The UI folder starts as the phone's, so setUiPath() has to run before the layout is asked for.
 */
#include "Config/ManagementCenter.h"

#include <new>
#include <utility>

#include "Platform/AndroidDeviceTool.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Value.h"

namespace {
ManagementCenter* s_instance = nullptr;
const char* const kConfigFile = PackDescription::kConfigFile;
}  // namespace

ManagementCenter* ManagementCenter::GetInstance() {
    // If the object cannot be allocated the pointer stays null, and the next call tries again.
    if (!s_instance) s_instance = new (std::nothrow) ManagementCenter();
    return s_instance;
}

void ManagementCenter::resetForTests() {
    // Deleting null does nothing, so this may run before the first GetInstance(). Pointers handed
    // out earlier must not be used afterwards.
    delete s_instance;
    s_instance = nullptr;
}

ManagementCenter::ManagementCenter() {
    resPath = getResPath();
    uiPath = kPhoneUiFolder;
    appId = getValueForConfig("AppId");
    appName = getValueForConfig("AppName");
    emailAddress = getValueForConfig("EmailAddress");
    bundleId = getValueForConfig("BundleId");
    version = getValueForConfig("Version");
    flurryID = getValueForConfig("flurryID");
    isDebug = getValueForConfig("isDebug");
}

void ManagementCenter::setUiPath(std::string path) { uiPath = std::move(path); }
std::string ManagementCenter::getUiPath() { return uiPath; }
bool ManagementCenter::isTabletLayout() { return uiPath == kTabletUiFolder; }

std::string ManagementCenter::getResPath() {
    // One language ships; the folder is keyed by getLanguage() all the same.
    if (getLanguage() == "en") resPath = PackDescription::kLanguageFolder;
    return resPath;
}

std::string ManagementCenter::getLanguage() { return "en"; }

std::string ManagementCenter::getValueForConfig(const std::string& key) {
    std::string result;
    // A missing or malformed file is reported by the reader itself.
    const engine::ValueMap root = engine::FileUtils::getInstance()->getValueMapFromFile(kConfigFile);
    if (root.empty()) return result;
    auto android = root.find("Android");
    // The type is tested before asValueMap(), since the key may hold something other than a
    // dictionary.
    if (android == root.end() || android->second.getType() != engine::Value::Type::MAP) {
        engine::log("CONFIG: %s has no \"Android\" dictionary", kConfigFile);
        return result;
    }
    // A reference into root, so the value found is copied into result before root is destroyed.
    const engine::ValueMap& values = android->second.asValueMap();
    auto it = values.find(key);
    // An absent key gives "", the same as an empty root or a missing dictionary; callers cannot
    // tell these apart.
    if (it != values.end()) result = it->second.asString();
    return result;
}

std::string ManagementCenter::getAppId() { return appId; }
std::string ManagementCenter::getAppName() { return appName; }
std::string ManagementCenter::getEmailAddress() { return emailAddress; }
std::string ManagementCenter::getBundleId() { return bundleId; }
std::string ManagementCenter::getVersion() { return version; }
std::string ManagementCenter::getFlurryID() { return flurryID; }
bool ManagementCenter::getIsDebug() { return isDebug == "1"; }

std::string ManagementCenter::getDeviceType() { return AndroidDeviceTool::GetInstance()->getDeviceType(); }
std::string ManagementCenter::getOSVersion() { return AndroidDeviceTool::GetInstance()->getOSVersion(); }

void ManagementCenter::addSkipBackupAttributeToItemAtPath(const std::string&) {}

// The description is asked only when the file gives nothing, and a key it does not list comes back
// empty.
std::string ManagementCenter::configOrDefault(const std::string& key) {
    std::string value = getValueForConfig(key);
    return value.empty() ? PackDescription::configFallback(key) : value;
}

std::string ManagementCenter::getFacebookPage() { return configOrDefault("FacebookPage"); }
std::string ManagementCenter::getPrivacyPolicy() { return configOrDefault("PrivacyPolicy"); }
std::string ManagementCenter::getStoreHost() { return configOrDefault("StoreHost"); }
