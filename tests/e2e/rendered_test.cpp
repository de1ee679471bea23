// One scenario through the GL renderer off-screen: the screenshots show what
// the scene dump says is there.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "e2e/Scenario.h"
#include "e2e/Screens.h"
#include "engine/Ref.h"
#include "engine/Texture.h"
#include "support/HubProcess.h"

namespace {

engine::Texture2D* decode(const std::string& path) {
    const std::string bytes = readFile(path);
    return engine::Texture2D::createWithData(std::vector<uint8_t>(bytes.begin(), bytes.end()), path);
}

// RGB of the pixel at (x, y), y from the top.
std::array<int, 3> rgb(const engine::Texture2D* picture, int x, int y) {
    const auto& p = picture->getPixels();
    const size_t at = (static_cast<size_t>(y) * picture->getPixelsWide() + x) * 4;
    return {p[at], p[at + 1], p[at + 2]};
}

int distance(const std::array<int, 3>& a, const std::array<int, 3>& b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

}  // namespace

TEST(Rendered, StoryPageScreenshotShowsTheGetItButton) {
    Scenario s;
    s.rendered().window(270, 480);  // phone shape, small so the software renderer is quick
    ASSERT_PLAYED(run, s.launch("rendered"));

    engine::Texture2D* home = decode(s.dir().file("home.png"));
    engine::Texture2D* story = decode(s.dir().file("story.png"));
    ASSERT_NE(home, nullptr);
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(story->getPixelsWide(), 270);
    EXPECT_EQ(story->getPixelsHigh(), 480);

    // Where the dump puts the button's middle, the screenshot has the
    // button's own colour; the home scene had something else there.
    SceneTree tree = s.dump("story.json");
    const SceneNode* page = openStoryPage(tree);
    ASSERT_NE(page, nullptr);
    const SceneNode* button = page->byPicture("getit_btn.png");
    ASSERT_NE(button, nullptr);
    const int px = static_cast<int>(button->centreX() * 270 / tree.design[0]);
    // A little off the middle, clear of the button's "GET IT" text.
    const int py =
        static_cast<int>((tree.design[1] - button->box[1] - button->height * 0.2) * 480 / tree.design[1]);
    engine::Texture2D* asset = decode(std::string(STORYHUB_ASSETS_DIR) + "/" + button->picture);
    ASSERT_NE(asset, nullptr);
    const auto expected =
        rgb(asset, asset->getPixelsWide() / 2, static_cast<int>(asset->getPixelsHigh() * 0.8));
    EXPECT_LE(distance(rgb(story, px, py), expected), 24);
    EXPECT_GT(distance(rgb(home, px, py), expected), 24);
    engine::PoolManager::drain();
}
