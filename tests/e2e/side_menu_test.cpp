// The side menu: each entry, the privacy page against a local server and with
// no server, and the tap beside the menu.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "e2e/PackCopy.h"
#include "e2e/Scenario.h"
#include "e2e/Screens.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {

// Serves the privacy page on 127.0.0.1 and counts its requests.
class PrivacyServer {
public:
    PrivacyServer() {
        server_.Get("/privacy", [this](const httplib::Request& req, httplib::Response& res) {
            ++requests_;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                userAgent_ = req.get_header_value("User-Agent");
            }
            res.set_content("<html><body><h1>Privacy</h1></body></html>", "text/html");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PrivacyServer() {
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/privacy"; }
    int requests() const { return requests_; }
    std::string userAgent() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return userAgent_;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    std::atomic<int> requests_{0};
    mutable std::mutex mutex_;
    std::string userAgent_;  // of the last request
};

// The side panel lies on screen from x 0 to its width when open, left of 0 when closed.
float panelRight(const SceneTree& tree) {
    const SceneNode* menu = tree.root ? tree.root->byClass("SidePulllLayer") : nullptr;
    return menu ? menu->box[2] : -1;
}

// The home scene's own dimmer (the side menu and the pages have their own).
const SceneNode* homeDimmer(const SceneTree& tree) {
    const SceneNode* home = tree.root ? tree.root->byClass("Main") : nullptr;
    if (!home) return nullptr;
    for (const auto& child : home->children) {
        if (child->showsPicture("touming_bg.png")) return child.get();
    }
    return nullptr;
}

const SceneNode* shownPicture(const SceneTree& tree, const std::string& name) {
    if (!tree.root) return nullptr;
    return tree.root->find([&](const SceneNode& n) { return n.shown && n.showsPicture(name); });
}

}  // namespace

TEST(SideMenu, EveryEntryAndThePrivacyPage) {
    PrivacyServer server;
    Scenario s;
    s.assets(packWithConfig(s.dir(), "pack", "PrivacyPolicy", server.url()));
    ASSERT_PLAYED(run, s.launch("side_menu"));

    // Rate Us from the menu opens the store page but is no second-prompt answer.
    EXPECT_THAT(
        run.calls,
        ElementsAre("GAnalytics.view_menu()", "GAnalytics.menu_rate_us()", "AppActivity.openRateURl()",
                    "GAnalytics.menu_contact_us()", "DeviceTool.getDeviceType()", "DeviceTool.getOSVersion()",
                    StartsWith("AppActivity.sendEmail(Feedback, support@morvelstories.com, "),
                    "GAnalytics.menu_contact_us_yes()", "GAnalytics.menu_facebook()",
                    "AppActivity.openURl(https://www.facebook.com/morvelstories)"));
    // Privacy Policy sends no event.
    EXPECT_THAT(debugRecords(s.debugLog()),
                ElementsAre("firebase: view_menu", "firebase: menu_rate_us", "firebase: menu_contact_us",
                            "firebase: menu_contact_us_yes", "firebase: menu_facebook"));

    SceneTree menu = s.dump("menu.json");
    EXPECT_FLOAT_EQ(panelRight(menu), 560);  // the width of menu_bg.png
    ASSERT_NE(homeDimmer(menu), nullptr);
    EXPECT_TRUE(homeDimmer(menu)->shown);
    EXPECT_EQ(homeDimmer(menu)->opacity, 255);

    SceneTree rate = s.dump("rate_us.json");
    EXPECT_THAT(promptTitles(rate), ElementsAre("RATE US"));
    EXPECT_NE(shownPicture(rate, "menu_click.png"), nullptr);  // the tapped entry stays highlighted
    SceneTree rated = s.dump("rated.json");
    EXPECT_THAT(promptTitles(rated), IsEmpty());
    EXPECT_EQ(shownPicture(rated, "menu_click.png"), nullptr);
    EXPECT_FLOAT_EQ(panelRight(rated), 560);  // the menu stays open behind its prompts
    SceneTree contact = s.dump("contact_us.json");
    EXPECT_THAT(promptTitles(contact), ElementsAre("CONTACT US"));
    ASSERT_NE(contact.root, nullptr);
    EXPECT_NE(contact.root->byText("Anything you say will help us improve.Thanks!"), nullptr);

    // The page slides up from below while the menu slides shut.
    SceneTree sliding = s.dump("web_sliding.json");
    const SceneNode* web = sliding.root ? sliding.root->byClass("VorlWebViewLayer") : nullptr;
    ASSERT_NE(web, nullptr);
    EXPECT_LT(web->box[1], -100);
    EXPECT_LT(panelRight(sliding), 560);

    SceneTree loaded = s.dump("web.json");
    web = loaded.root ? loaded.root->byClass("VorlWebViewLayer") : nullptr;
    ASSERT_NE(web, nullptr);
    EXPECT_FLOAT_EQ(web->box[1], 0);
    ASSERT_NE(web->byClass("WebView"), nullptr);
    EXPECT_TRUE(web->byClass("WebView")->shown);
    EXPECT_EQ(shownPicture(loaded, "Introduction_close.png"), nullptr);
    EXPECT_TRUE(run.consoleHas("显示WebView")) << run.console;
    EXPECT_FALSE(run.consoleHas("加载失败WebView"));
    EXPECT_GE(server.requests(), 1);
    EXPECT_EQ(server.userAgent(), "storyhub/1.0");

    SceneTree closed = s.dump("web_closed.json");
    ASSERT_NE(closed.root, nullptr);
    EXPECT_EQ(closed.root->byClass("VorlWebViewLayer"), nullptr);
    ASSERT_NE(homeDimmer(closed), nullptr);
    EXPECT_FALSE(homeDimmer(closed)->shown);
    EXPECT_LE(panelRight(closed), 0);
}

TEST(SideMenu, PrivacyPageWithNoServerTimesOutAndStillCloses) {
    Scenario s;
    s.assets(packWithConfig(s.dir(), "pack", "PrivacyPolicy",
                            "http://127.0.0.1:" + std::to_string(closedPort()) + "/privacy"));
    ASSERT_PLAYED(run, s.launch("web_offline"));

    expectWebViewTimedOutOnce(run);
    // Retried while the page was up, paced rather than back to back (31 s: about 31 tries).
    EXPECT_GE(run.consoleCount("加载失败WebView"), 2);
    EXPECT_LE(run.consoleCount("加载失败WebView"), 40);
    EXPECT_FALSE(run.consoleHas("显示WebView"));

    SceneTree loading = s.dump("loading.json");
    EXPECT_NE(shownPicture(loading, "Introduction_close.png"), nullptr);
    ASSERT_NE(loading.root, nullptr);
    ASSERT_NE(loading.root->byClass("WebView"), nullptr);
    EXPECT_FALSE(loading.root->byClass("WebView")->shown);

    // The back key did nothing; after the time-out only the bar and close button remain.
    SceneTree timedOut = s.dump("timed_out.json");
    EXPECT_THAT(promptTitles(timedOut), IsEmpty());
    EXPECT_EQ(shownPicture(timedOut, "Introduction_close.png"), nullptr);
    EXPECT_NE(shownPicture(timedOut, "close.png"), nullptr);
    ASSERT_NE(timedOut.root, nullptr);
    ASSERT_NE(timedOut.root->byText("Info"), nullptr);
    EXPECT_FALSE(timedOut.root->byClass("WebView")->shown);

    SceneTree closed = s.dump("closed.json");
    ASSERT_NE(closed.root, nullptr);
    EXPECT_EQ(closed.root->byClass("VorlWebViewLayer"), nullptr);
    // Closed: the home scene takes the back key again.
    EXPECT_THAT(promptTitles(s.dump("exit.json")), ElementsAre("EXIT"));
}

TEST(SideMenu, TapBesideTheMenuClosesItAndOpensNothing) {
    Scenario s;
    ASSERT_PLAYED(run, s.launch("menu_outside"));
    EXPECT_THAT(run.calls, ElementsAre("GAnalytics.view_menu()"));
    SceneTree outside = s.dump("outside.json");
    EXPECT_LE(panelRight(outside), 0);
    EXPECT_EQ(openStoryPage(outside), nullptr);
    ASSERT_NE(homeDimmer(outside), nullptr);
    EXPECT_FALSE(homeDimmer(outside)->shown);
    EXPECT_THAT(promptTitles(s.dump("after_back.json")), ElementsAre("EXIT"));
}
