// Found by the monkey's screen checks on the app before its screens held
// together: each run below failed the named check at its last event (the
// first failure of that seed with only that check on). Every check on, each
// must now pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/support/ScreenFixture.h"
#include "monkey/Monkey.h"

namespace {

using desktop::Monkey;

using screentest::kPhone;
using screentest::kStatusBar;
using screentest::kTablet;

struct Found {
    screentest::Layout layout;
    uint64_t seed;
    long events;
    const char* what;
};

const std::vector<Found> kFound = {
    {kPhone, 1, 5, "(b) the grid dragged under a side-menu prompt"},
    {kPhone, 2, 4, "(b) a tap under the exit prompt ran the grid's spring-back"},
    {kPhone, 3, 9, "(b) the grid dragged under the side menu"},
    {kPhone, 4, 13, "(b) the grid dragged under the debug overlay"},
    {kPhone, 4, 1289, "(a) the share sheet and the like prompt on one story page"},
    {kPhone, 1, 941, "(a) two rate_us2 prompts at launch"},
    {kTablet, 2, 46, "(a) the exit prompt and the rate_us1 prompt"},
    {kPhone, 1, 465, "(c) the carousel at rest 155 points off its page"},
    {kPhone, 3, 200, "(c) a fast swipe flung the carousel two pages away"},
    {kPhone, 4, 166, "(c) a drag too short to page left the carousel off centre"},
    {kTablet, 1, 423, "(c) the carousel at rest 161 points off its page"},
    {kStatusBar, 4, 918, "(c) the carousel at rest 70 points off its page"},
    {kPhone, 1, 225, "(d) a tap through a side-menu prompt opened a story"},
    {kPhone, 2, 1871, "(d) a tap on a grid cover opened the carousel's story"},
    {kPhone, 3, 202, "(d) a tap on one featured picture opened another story"},
};

class MonkeyRegressScreens : public screentest::ScreenFixture {
protected:
    desktop::OfflineNetwork offline_;
};

TEST_F(MonkeyRegressScreens, TheRunsThatFoundScreenFaultsPass) {
    for (const Found& f : kFound) {
        answerLayout(f.layout);
        Monkey::Settings s;
        s.events = f.events;
        s.seed = f.seed;
        s.window = f.layout.window;
        Monkey monkey(s);
        ASSERT_TRUE(monkey.run());
        EXPECT_FALSE(monkey.summary().failed) << f.what << "\n" << monkey.report();
        for (const char* name : screentest::javaAnswerProperties())
            desktop::JvmHost::clearSystemProperty(name);
        // Each run from a fresh install.
        std::filesystem::remove_all(writableDir());
        std::filesystem::create_directories(writableDir());
    }
}

}  // namespace
