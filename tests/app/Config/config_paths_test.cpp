// Configuration values, the resource path builders with their writable-folder
// override, and sound effects.
#include "Config/ResourcePath.h"
#include "app/support/AppFixture.h"
#include "engine/Log.h"

#include <unistd.h>

namespace {

using ConfigTest = apptest::AppFixture;

// These tests change the configuration file, the UI folder or the writable folder, then compare
// what the singletons and the static path builders return. Some values are held from the
// construction of ManagementCenter, while others are read from the file at each call and so follow
// a writeConfig at once. The path builders combine a language or common folder, a UI folder and
// the file name, and give the full path of a writable copy instead when one exists. The sound test
// follows that same choice into the requests recorded by the audio engine.
TEST_F(ConfigTest, CachedValuesComeFromTheAndroidDictionary) {
    ManagementCenter* mc = ManagementCenter::GetInstance();
    EXPECT_EQ(mc->getAppId(), "1234567890");
    EXPECT_EQ(mc->getAppName(), "Morvel Stories");
    EXPECT_EQ(mc->getEmailAddress(), "support@morvelstories.com");
    EXPECT_EQ(mc->getBundleId(), "com.morvel.storyhub");
    EXPECT_EQ(mc->getVersion(), "1.0.0");
    EXPECT_EQ(mc->getFlurryID(), "FLURRY0000");
    EXPECT_TRUE(mc->getIsDebug());
    // Cached at construction; getValueForConfig reads the file anew.
    writeConfig({{"AppName", "Renamed"}});
    EXPECT_EQ(mc->getAppName(), "Morvel Stories");
    EXPECT_EQ(mc->getValueForConfig("AppName"), "Renamed");
    EXPECT_EQ(mc->getValueForConfig("NoSuchKey"), "");
}

TEST_F(ConfigTest, FoldersAndLanguage) {
    ManagementCenter* mc = ManagementCenter::GetInstance();
    EXPECT_EQ(mc->getLanguage(), "en");
    EXPECT_EQ(mc->getResPath(), "kiv/res/language/english/");
    EXPECT_EQ(mc->getUiPath(), "ui/");
    // The slash belongs to the value: "ui_pad/" and "nav.png" appear in the built paths as
    // "ui_pad/nav.png", with no second slash.
    mc->setUiPath("ui_pad/");
    EXPECT_EQ(mc->getUiPath(), "ui_pad/");
}

TEST_F(ConfigTest, DebugSwitchIsOnOnlyForTheStringOne) {
    // The match is on the whole string. A numeric test would let "01" through, a prefix test "11",
    // and a trimming one " 1" and "1 ".
    const std::pair<const char*, bool> cases[] = {{"1", true},   {"0", false},  {"true", false},
                                                  {"01", false}, {" 1", false}, {"1 ", false},
                                                  {"", false},   {"11", false}};
    for (const auto& c : cases) {
        // The flag is fixed when the instance is constructed, so the old instance must go before
        // each case and GetInstance must come after writeConfig. Without the reset, the first
        // case's true would answer for all the others.
        apptest::resetAppSingletons();
        writeConfig({{"isDebug", c.first}});
        EXPECT_EQ(ManagementCenter::GetInstance()->getIsDebug(), c.second) << "\"" << c.first << "\"";
    }
    apptest::resetAppSingletons();
    // Written as raw XML because the value is a boolean element here, not a string. It does not
    // equal the string "1", so the switch stays off.
    writeAsset("kiv/AppConfigs.plist",
               "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Android</key><dict>"
               "<key>isDebug</key><true/></dict></dict></plist>");
    EXPECT_FALSE(ManagementCenter::GetInstance()->getIsDebug()) << "a plist boolean";
}

TEST_F(ConfigTest, MissingConfigurationLeavesValuesEmpty) {
    // The file has to go before GetInstance: an instance constructed first would still hold
    // "Morvel Stories".
    std::filesystem::remove(assetDir() + "kiv/AppConfigs.plist");
    ManagementCenter* mc = ManagementCenter::GetInstance();
    EXPECT_EQ(mc->getAppName(), "");
    EXPECT_EQ(mc->getBundleId(), "");
    EXPECT_FALSE(mc->getIsDebug());

    writeAsset("kiv/AppConfigs.plist",
               "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>iOS</key><dict>"
               "<key>AppName</key><string>x</string></dict></dict></plist>");
    // The capture begins after construction, so the single message counted below belongs to the
    // one getValueForConfig call. The file exists again by then, but holds only an "iOS"
    // dictionary.
    engine::LogCapture log;
    EXPECT_EQ(mc->getValueForConfig("AppName"), "");
    EXPECT_EQ(log.countContaining("no \"Android\" dictionary"), 1u);
}

TEST_F(ConfigTest, PublisherAddressesHaveDefaults) {
    ManagementCenter* mc = ManagementCenter::GetInstance();
    EXPECT_EQ(mc->getFacebookPage(), "https://www.facebook.com/morvelstories");
    EXPECT_EQ(mc->getPrivacyPolicy(), "https://www.morvelstories.com/privacy");
    EXPECT_EQ(mc->getStoreHost(), "play.google.com");

    // The same instance is used across both writes with no reset, so these three getters must look
    // at the file on each call. Cached like the app name, they would go on returning the defaults.
    auto config = apptest::defaultConfig();
    config["FacebookPage"] = "http://127.0.0.1:8080/fb";
    config["PrivacyPolicy"] = "http://127.0.0.1:8080/privacy";
    config["StoreHost"] = "127.0.0.1:8080";
    writeConfig(config);
    EXPECT_EQ(mc->getFacebookPage(), "http://127.0.0.1:8080/fb");
    EXPECT_EQ(mc->getPrivacyPolicy(), "http://127.0.0.1:8080/privacy");
    EXPECT_EQ(mc->getStoreHost(), "127.0.0.1:8080");

    // A key that is present but empty counts as absent, so a blank entry brings the default host
    // back.
    config["StoreHost"] = "";
    writeConfig(config);
    EXPECT_EQ(mc->getStoreHost(), "play.google.com");
}

TEST_F(ConfigTest, PathBuildersOnPhoneAndTablet) {
    EXPECT_EQ(ResourcePath::screen("nav.png"), "kiv/res/language/english/ui/nav.png");
    EXPECT_EQ(ResourcePath::common("roll1.png"), "kiv/res/common/ui/roll1.png");
    EXPECT_EQ(ResourcePath::commonUI("nav.png"), "kiv/res/common/ui/nav.png");
    EXPECT_EQ(ResourcePath::english("loading.png"), "kiv/res/language/english/ui/loading.png");

    // On the phone, common and commonUI give the same folder, so only this half tells them apart:
    // commonUI stays on "ui/" while the other three follow the folder set here.
    ManagementCenter::GetInstance()->setUiPath("ui_pad/");
    EXPECT_EQ(ResourcePath::screen("nav.png"), "kiv/res/language/english/ui_pad/nav.png");
    EXPECT_EQ(ResourcePath::common("roll1.png"), "kiv/res/common/ui_pad/roll1.png");
    EXPECT_EQ(ResourcePath::commonUI("nav.png"), "kiv/res/common/ui/nav.png");
    EXPECT_EQ(ResourcePath::english("loading.png"), "kiv/res/language/english/ui_pad/loading.png");
}

TEST_F(ConfigTest, WritableFolderCopyOverridesThePackagedFile) {
    writable().writePng("kiv/res/language/english/ui/nav.png", 2, 2);
    writable().writePng("kiv/res/common/ui/cover1.png", 2, 2);
    const std::string nav = ResourcePath::screen("nav.png");
    EXPECT_EQ(nav, writableDir() + "kiv/res/language/english/ui/nav.png");
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the path begins with the writable folder.
    EXPECT_EQ(nav.rfind(writableDir(), 0), 0u);
    EXPECT_EQ(ResourcePath::commonUI("cover1.png"), writableDir() + "kiv/res/common/ui/cover1.png");
    // With the phone's "ui/" folder both common builders name the same relative path, so one copy
    // overrides both.
    EXPECT_EQ(ResourcePath::common("cover1.png"), writableDir() + "kiv/res/common/ui/cover1.png");
    // Only the exact relative path counts: the tablet folder has no copy.
    ManagementCenter::GetInstance()->setUiPath("ui_pad/");
    EXPECT_EQ(ResourcePath::screen("nav.png"), "kiv/res/language/english/ui_pad/nav.png");
}

TEST_F(ConfigTest, DirectoryOrUnreadableFileIsNoOverride) {
    // A folder carries the picture's exact name here. A probe that asked only whether the path
    // exists would take it for a copy.
    writable().makeDir("kiv/res/language/english/ui/nav.png");
    EXPECT_EQ(ResourcePath::screen("nav.png"), "kiv/res/language/english/ui/nav.png");
    EXPECT_EQ(FileManagement::GetInstance()->isUserDocumentsRes(""), "");

    const std::string locked = writable().writeText("kiv/res/common/ui/locked.png", "x");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    // Tests whether removing the permissions had any effect. Where the file is still readable it
    // would rightly count as an override, so the expectation is skipped.
    if (::access(locked.c_str(), R_OK) != 0) {  // root reads anything
        EXPECT_EQ(ResourcePath::common("locked.png"), "kiv/res/common/ui/locked.png");
    }
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

TEST_F(ConfigTest, SoundEffectsPlayOnceAtVolumeZero) {
    assets().writeBytes("kiv/res/common/music/click.mp3", {1, 2, 3});
    PlayBackgurounMusic* music = PlayBackgurounMusic::GetInstance();
    music->playSoundEffects("click.mp3");
    ASSERT_EQ(engine::AudioEngine::requests().size(), 1u);
    // This refers into the engine's own list, so it is used only before the next effect is played,
    // which may move the elements.
    const engine::AudioEngine::Request& r = engine::AudioEngine::requests()[0];
    EXPECT_EQ(r.path, "kiv/res/common/music/click.mp3");
    EXPECT_FALSE(r.loop);
    EXPECT_EQ(r.volume, 0.0f);
    EXPECT_EQ(music->getLastSoundId(), r.id);
    EXPECT_NE(r.id, engine::AudioEngine::INVALID_AUDIO_ID);

    // This effect exists only in the writable folder, so the engine must be given its full path,
    // by the same rule as for pictures.
    writable().writeBytes("kiv/res/common/music/popup-open.mp3", {1});
    music->playSoundEffects("popup-open.mp3");
    ASSERT_EQ(engine::AudioEngine::requests().size(), 2u);
    EXPECT_EQ(engine::AudioEngine::requests()[1].path, writableDir() + "kiv/res/common/music/popup-open.mp3");

    // A missing effect leaves the invalid id behind.
    music->playSoundEffects("missing.mp3");
    EXPECT_EQ(music->getLastSoundId(), engine::AudioEngine::INVALID_AUDIO_ID);
}

}  // namespace
