// App test fixture: a temporary asset folder (content file, property list, a
// few pictures) and writable folder per test, the engine's file utilities
// pointed at them, and every app singleton reset before and after the test.
//
// A new app singleton or global belongs in forgetProcessState()
// (Classes/TestReset.cpp); state of a test's own can be registered from its
// file with
//   static apptest::AppResetRegistrar reg([] { MyThing::resetForTests(); });
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Config/FileManagement.h"
#include "Config/ManagementCenter.h"
#include "Config/PlayBackgurounMusic.h"
#include "Storage/DebugMessage.h"
#include "Storage/StorageCenter.h"
#include "TestReset.h"
#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"
#include "engine/Texture.h"
#include "engine/UserDefault.h"
#include "support/MisuseGuard.h"
#include "support/TempDir.h"

namespace apptest {

inline std::vector<std::function<void()>>& registeredResets() {
    static std::vector<std::function<void()>> resets;
    return resets;
}

struct AppResetRegistrar {
    explicit AppResetRegistrar(std::function<void()> reset) {
        registeredResets().push_back(std::move(reset));
    }
};

// Forgets every app singleton and global, and the engine state that depends on the folders.
inline void resetAppSingletons() {
    forgetProcessState();
    for (auto& reset : registeredResets()) reset();
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// One story object of the content file. Values are JSON text ("null",
// "\"02\"", "7"); overrides replace members, and a member overridden with
// an empty text is left out.
inline std::string storyJson(int n, const std::map<std::string, std::string>& overrides = {}) {
    const std::string id = std::to_string(1000 + n);
    const std::string code = "KIV" + std::to_string(10000 + n);  // 8 characters: the story code
    std::map<std::string, std::string> members = {
        {"appid", id},
        {"bundleid_android", "\"com.morvel.story" + std::to_string(n) + "\""},
        {"bundleid_ios", "\"ios.story" + std::to_string(n) + "\""},
        {"description", "\"Story " + std::to_string(n) + " description.\""},
        {"feature_pic", "\"feature" + std::to_string(n) + ".png\""},
        {"cover_pic", "\"cover" + std::to_string(n) + ".png\""},
        {"intro_pic", "\"intro" + std::to_string(n) + ".png\""},
        {"icon", "\"" + code + "_icon.png\""},
        {"Content Typle", n % 2 ? "\"JP\"" : "\"WS\""},
        {"order_normal", std::to_string(n)},
        {"order_feature", std::to_string(n)},
        {"type", "\"new\""},
        {"name", "\"Story " + std::to_string(n) + "\""},
        {"ratings_ios", "\"4.5,10\""},
        {"ratings_android", "\"4.0,20\""},
        {"share", "\"Read story " + std::to_string(n) + "\""},
    };
    for (const auto& kv : overrides) members[kv.first] = kv.second;
    std::string out = "{";
    for (const auto& kv : members) {
        if (kv.second.empty()) continue;
        if (out.size() > 1) out += ",";
        out += "\"" + kv.first + "\":" + kv.second;
    }
    return out + "}";
}

inline std::string jsonArray(const std::vector<std::string>& elements) {
    std::string out = "[";
    for (size_t i = 0; i < elements.size(); ++i) out += (i ? "," : "") + elements[i];
    return out + "]";
}

inline std::map<std::string, std::string> defaultConfig() {
    return {{"AppId", "1234567890"},
            {"AppName", "Morvel Stories"},
            {"EmailAddress", "support@morvelstories.com"},
            {"BundleId", "com.morvel.storyhub"},
            {"Version", "1.0.0"},
            {"flurryID", "FLURRY0000"},
            {"isDebug", "1"}};
}

// XML property list: root dict with the "Android" dict of string values.
inline std::string configPlist(const std::map<std::string, std::string>& android) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n<key>Android</key>\n<dict>\n";
    for (const auto& kv : android) out += "<key>" + kv.first + "</key>\n<string>" + kv.second + "</string>\n";
    return out + "</dict>\n</dict>\n</plist>\n";
}

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(assets_.path().empty()) << "cannot create a temporary folder";
        ASSERT_FALSE(writable_.path().empty()) << "cannot create a temporary folder";
        savedAssetRoot_ = engine::FileUtils::getInstance()->getAssetRoot();
        engine::FileUtils::getInstance()->setAssetRoot(assets_.path());
        engine::FileUtils::getInstance()->setWritablePath(writable_.path());
        writeContentFile(jsonArray({storyJson(1), storyJson(2), storyJson(3)}));
        writeConfig(defaultConfig());
        assets_.writePng("kiv/res/language/english/ui/nav.png", 4, 4);
        assets_.writePng("kiv/res/common/ui/cover1.png", 4, 4);
        assets_.writePng("kiv/res/common/ui/feature1.png", 4, 4);
        resetAppSingletons();
    }

    void TearDown() override {
        resetAppSingletons();
        engine::FileUtils::getInstance()->setAssetRoot(savedAssetRoot_);
        // Park the writable folder somewhere that outlives this test's folder.
        engine::FileUtils::getInstance()->setWritablePath(idleWritable().path());
        misuse_.verify();
    }

    // Both with a trailing "/".
    const std::string& assetDir() const { return assets_.path(); }
    const std::string& writableDir() const { return writable_.path(); }
    TempDir& assets() { return assets_; }
    TempDir& writable() { return writable_; }

    void writeAsset(const std::string& rel, const std::string& text) { assets_.writeText(rel, text); }
    void writeWritable(const std::string& rel, const std::string& text) { writable_.writeText(rel, text); }
    std::string readWritable(const std::string& rel) const { return readFile(writable_.file(rel)); }
    bool writableExists(const std::string& rel) const { return std::filesystem::exists(writable_.file(rel)); }

    // Replace "kiv/Source.json" / "kiv/AppConfigs.plist"; the singletons read
    // them on first use, so write before touching FileManagement or ManagementCenter.
    void writeContentFile(const std::string& json) { writeAsset("kiv/Source.json", json); }
    void writeConfig(const std::map<std::string, std::string>& android) {
        writeAsset("kiv/AppConfigs.plist", configPlist(android));
    }
    // Rewrites the property list (the defaults plus these values) and makes
    // the configuration read it again.
    void configure(const std::map<std::string, std::string>& values) {
        auto config = defaultConfig();
        for (const auto& kv : values) config[kv.first] = kv.second;
        writeConfig(config);
        ManagementCenter::resetForTests();
    }

private:
    static TempDir& idleWritable() {
        static TempDir dir;
        return dir;
    }

    TempDir assets_;
    TempDir writable_;
    std::string savedAssetRoot_;
    MisuseLogGuard misuse_;  // every engine misuse line fails the test unless expected
};

}  // namespace apptest
