// The privacy page against peers that never finish an answer: a script's run
// does not wait on them, and the page times out after its 30 s of app time,
// every run alike.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/PackCopy.h"
#include "e2e/Scenario.h"
#include "e2e/Screens.h"
#include "support/StallingPeer.h"

void PrintTo(StallingPeer::Mode mode, std::ostream* os) {
    *os << (mode == StallingPeer::Mode::SILENT ? "silent" : "trickling");
}

namespace {

// Opens the privacy page, dumps 29 s and 31 s after, and stays 45 s in all.
// Before the virtual-time rule this took minutes of real time per peer (the
// child runner's 60 s limit stops it).
const char* const kScript = R"(wait 1.5
tap @menu.png
wait 0.5
tap @"Privacy Policy"
wait 29
dump before_timeout.json
wait 2
dump after_timeout.json
wait 14
quit
)";

bool loadingShown(const SceneTree& tree) {
    return tree.root && tree.root->find([](const SceneNode& n) {
        return n.shown && n.showsPicture("Introduction_close.png");
    }) != nullptr;
}

class StalledPeer : public ::testing::TestWithParam<StallingPeer::Mode> {};

TEST_P(StalledPeer, PrivacyPageTimesOutAfterThirtySecondsOfAppTime) {
    StallingPeer peer(GetParam());  // a trickle of one byte a second
    Scenario s;
    s.assets(packWithConfig(s.dir(), "pack", "PrivacyPolicy", peer.url("/privacy")));
    ASSERT_PLAYED(run, s.launchText("stalled_privacy", kScript));

    expectWebViewTimedOutOnce(run);
    // The first request fails when its own 30 s pass; its retry a second
    // later is still waiting when the script ends.
    EXPECT_EQ(run.consoleCount("加载失败WebView"), 1) << run.console;
    EXPECT_FALSE(run.consoleHas("显示WebView"));
    EXPECT_TRUE(loadingShown(s.dump("before_timeout.json")));
    EXPECT_FALSE(loadingShown(s.dump("after_timeout.json")));
    EXPECT_GE(peer.connections(), 1);
}

INSTANTIATE_TEST_SUITE_P(Peers, StalledPeer,
                         ::testing::Values(StallingPeer::Mode::SILENT, StallingPeer::Mode::TRICKLE),
                         [](const ::testing::TestParamInfo<StallingPeer::Mode>& info) {
                             return info.param == StallingPeer::Mode::SILENT ? std::string("Silent")
                                                                             : std::string("Trickling");
                         });

}  // namespace
