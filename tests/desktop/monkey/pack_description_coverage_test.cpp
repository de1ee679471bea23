// Every picture and sound the app loads while a long monkey run takes it
// through every screen is one the pack's description lists, and the sample
// pack has every one: a file a screen starts to load under a name of its own
// would be missing from the guide, from hub check and from new-pack.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Config/FileManagement.h"
#include "Config/PackDescription.h"
#include "app/support/ScreenFixture.h"
#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"
#include "engine/LogCapture.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"
#include "monkey/Monkey.h"
#include "monkey/OfflineNetwork.h"

namespace {

class DescriptionCoverage : public screentest::ScreenFixture {
protected:
    desktop::OfflineNetwork offline_;

    // Every path the description gives, for both layouts, and the stories'
    // pictures the catalogue names.
    static std::set<std::string> describedPaths() {
        std::set<std::string> paths;
        for (const PackDescription::ScreenFile& f : PackDescription::screenFiles())
            for (const PackDescription::Layout& layout : PackDescription::kLayouts)
                paths.insert(PackDescription::pathOf(f, layout));
        const AppList all = FileManagement::GetInstance()->getAppSource();
        for (const PackDescription::StoryPicture& p : PackDescription::storyPictures())
            for (const PackDescription::Layout& layout : PackDescription::kLayouts)
                for (const AppRecord& r : all)
                    paths.insert(PackDescription::storyPictureFolder(p, layout) + r.at(p.field));
        return paths;
    }

    void runThroughEveryScreen(const engine::Size& window) {
        desktop::Monkey::Settings s;
        s.events = 2000;
        s.seed = 1;
        s.window = window;
        desktop::Monkey monkey(s);
        // Collected as the run goes: a launch after the app ended itself forgets both.
        std::set<std::string> loaded, sounds;
        const std::string root = engine::FileUtils::getInstance()->getAssetRoot();
        monkey.setEventObserver([&](long, const desktop::MonkeyEvent&) {
            engine::TextureCache::getInstance()->forEach([&](engine::Texture2D* t) {
                std::string path = t->getPath();
                if (path.compare(0, root.size(), root) == 0) path = path.substr(root.size());
                loaded.insert(path);
            });
            for (const engine::AudioEngine::Request& r : engine::AudioEngine::requests())
                sounds.insert(r.path);
        });
        // A picture or sound no pack has would be missing from the sample.
        engine::LogCapture log;
        ASSERT_TRUE(monkey.run());
        EXPECT_EQ(log.countContaining("TEXTURE: "), 0u);
        EXPECT_EQ(log.countContaining("AUDIO: cannot"), 0u);
        ASSERT_FALSE(monkey.summary().failed) << monkey.report();
        for (const char* screen : {"IntroduceLayer", "PopupLayer", "SharePopupLayer", "SidePulllLayer",
                                   "VorlWebViewLayer", "DebugLayer"})
            ASSERT_TRUE(monkey.summary().screens.count(screen)) << screen;

        const std::set<std::string> described = describedPaths();
        for (const std::string& path : loaded)
            EXPECT_TRUE(described.count(path)) << path << " is loaded but not in the pack's description";
        EXPECT_GT(loaded.size(), 60u);
        EXPECT_EQ(sounds.size(), 3u);
        for (const std::string& sound : sounds)
            EXPECT_TRUE(described.count(sound)) << sound << " is played but not in the pack's description";
    }
};

TEST_F(DescriptionCoverage, EveryFileThePhoneLayoutLoadsIsDescribed) {
    runThroughEveryScreen(engine::Size(1080, 1920));
}

TEST_F(DescriptionCoverage, EveryFileTheTabletLayoutLoadsIsDescribed) {
    runThroughEveryScreen(engine::Size(1536, 2048));
}

}  // namespace
