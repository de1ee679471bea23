// The web page view against a local server: a page that loads, a failure and
// its ignored finished report, the paced retries, the 30 s time-out and the
// server coming back, closing from the home scene, and the layout.
#include <gtest/gtest.h>

#include "Dialogs/SidePulllLayer.h"
#include "Dialogs/VorlWebViewLayer.h"
#include "Main.h"
#include "app/support/PageFixture.h"
#include "app/support/PrivacyServer.h"
#include "support/CuttingPeer.h"
#include "support/Printers.h"

using screentest::JavaCall;
using screentest::kPhone;
using screentest::kTablet;
using screentest::Layout;
using screentest::PrivacyServer;

namespace {

// Compared character for character with the second argument of the message call, so spacing and
// punctuation count.
const char* const kNetworkErrorMessage =
    "Sorry,we are unable to connect server at this time. Please check your internet connection and try "
    "again.";

// Puts the web view straight onto an otherwise plain scene, so loading, retrying and timing out
// can be tested without the menu or its slide.
class WebPage : public screentest::PageFixture {
protected:
    // The view on a scene of this layout, as the side menu leaves it once slid up.
    VorlWebViewLayer* openWeb(const std::string& url, const Layout& layout = kPhone) {
        // The address has to be configured before the view is created, since the view takes it up
        // on creation and already holds it when this helper returns.
        configure({{"PrivacyPolicy", url}});
        showLayout(layout);
        VorlWebViewLayer* web = VorlWebViewLayer::create();
        // ASSERT macros cannot be used in a function that returns a value. A failure is therefore
        // only noted here, and each caller has to stop on a null result itself.
        EXPECT_NE(web, nullptr);
        if (web) scene()->addChild(web, 199);
        return web;
    }

    // Searches only below the given view and keeps the menu item, skipping other nodes with the
    // same picture. Once the view has been emptied there is nothing to find and the result is
    // null.
    engine::MenuItemImage* closeItem(engine::Node* web) const {
        for (engine::Node* n : byPicture("close.png", web))
            if (auto* item = dynamic_cast<engine::MenuItemImage*>(n)) return item;
        return nullptr;
    }

    std::vector<JavaCall> messageBoxes() const { return callsOf("showMessageOfWebView"); }
};

}  // namespace

TEST_F(WebPage, PageThatLoadsInTimeIsShownWithoutAMessage) {
    PrivacyServer server;
    ASSERT_NE(server.start(), 0);
    VorlWebViewLayer* web = openWeb(server.url());
    ASSERT_NE(web, nullptr);
    // The web view stays hidden behind the loading picture until a load has succeeded. The two
    // swap visibility at that moment.
    EXPECT_FALSE(web->getWebView()->isVisible());
    EXPECT_TRUE(web->getLoadingSprite()->isVisible());

    stepWeb(0.2);
    EXPECT_EQ(server.hits(), 1);
    EXPECT_TRUE(web->getIsLoaded());
    EXPECT_TRUE(web->getWebView()->isVisible());
    EXPECT_FALSE(web->getLoadingSprite()->isVisible());
    EXPECT_EQ(web->getWebView()->getPageText(), "<html><body>Privacy</body></html>");
    std::vector<std::string> webLines;
    for (const std::string& line : logs().lines())
        if (line.find("WebView") != std::string::npos) webLines.push_back(line);
    // The complete list in order: about to load, finished, shown. A failure, a retry or a second
    // load would add a line and break the match.
    EXPECT_EQ(webLines, (std::vector<std::string>{"将要加载WebView", "结束加载WebView", "显示WebView"}));

    // Runs past the 30 s limit to prove that a successful load also disarms the time-out.
    step(31);
    EXPECT_TRUE(messageBoxes().empty());
    EXPECT_EQ(logs().count("结束加载WebView 超时"), 0u);
    EXPECT_TRUE(web->getWebView()->isVisible());
}

// A failed load leaves a flag behind, and the next finished report uses it up: the flag is cleared
// and the report dropped. Only the finished report of the retry may then show the page.
TEST_F(WebPage, FinishedReportOfAFailedLoadIsIgnoredAndTheRetryShowsThePage) {
    PrivacyServer server(1);  // the first request fails
    ASSERT_NE(server.start(), 0);
    VorlWebViewLayer* web = openWeb(server.url());
    ASSERT_NE(web, nullptr);

    // Long enough for the first request to fail, yet well short of the one-second pause, so the
    // retry cannot have started.
    stepWeb(0.1);
    EXPECT_EQ(server.hits(), 1);
    EXPECT_EQ(logs().count("加载失败WebView"), 1u);
    EXPECT_TRUE(web->getIsLoadFailed());
    EXPECT_FALSE(web->getWebView()->isVisible());
    EXPECT_TRUE(web->getLoadingSprite()->isVisible());

    // A platform view reports the failed page as finished too.
    web->onWebViewDidFinishLoading(web->getWebView(), server.url());
    EXPECT_EQ(logs().count("结束加载WebView return"), 1u);
    // The flag must be clear again at this point, or the retry's genuine finished report would be
    // dropped as well.
    EXPECT_FALSE(web->getIsLoadFailed());
    EXPECT_FALSE(web->getIsLoaded());
    EXPECT_FALSE(web->getWebView()->isVisible());
    EXPECT_EQ(logs().count("显示WebView"), 0u);

    stepWeb(1.2);
    EXPECT_EQ(server.hits(), 2);
    EXPECT_TRUE(web->getIsLoaded());
    EXPECT_TRUE(web->getWebView()->isVisible());
    EXPECT_FALSE(web->getLoadingSprite()->isVisible());
    EXPECT_EQ(logs().count("显示WebView"), 1u);
}

// Failed loads used to be retried at once, a tight loop of reloads while the
// phone is offline.
TEST_F(WebPage, FailedLoadsAreRetriedOncePerSecondUntilTheViewCloses) {
    PrivacyServer server(1000000);  // never answers with a page
    ASSERT_NE(server.start(), 0);
    VorlWebViewLayer* web = openWeb(server.url());
    ASSERT_NE(web, nullptr);
    // Closing takes the view off the scene, which would otherwise free it. The extra reference
    // keeps it alive for the isScheduled check at the end and is given back there.
    web->retain();

    stepWeb(0.1);
    ASSERT_EQ(server.hits(), 1);
    // Brings the time to 0.95 s, just inside the pause. The next 0.2 s step reaches 1.15 s, by
    // which point the second request must have been made.
    stepWeb(0.85);
    EXPECT_EQ(server.hits(), 1) << "retried before the pause";
    stepWeb(0.2);
    EXPECT_EQ(server.hits(), 2);
    stepWeb(4.0);
    // By about 5.15 s requests at 0, 1, 2, 3, 4 and 5 s would make six. Each pause starts only
    // after a failure, so small delays may push the last one out and leave five.
    EXPECT_GE(server.hits(), 5);
    EXPECT_LE(server.hits(), 6);
    // Each request must log exactly one failure. A load that failed silently or was reported twice
    // would show up here.
    EXPECT_EQ(logs().count("加载失败WebView"), static_cast<size_t>(server.hits()));
    EXPECT_FALSE(web->getWebView()->isVisible());

    tapNode(closeItem(web));
    // Emptied at once (its web view with it), off the scene a moment later.
    EXPECT_EQ(web->getChildrenCount(), 0u);
    const size_t failuresAtClose = logs().count("加载失败WebView");
    // A request already on its way may still reach the server; nothing after it.
    engine::HttpClient::getInstance()->waitForIdle(10.0);
    // Counted only after the HTTP client is idle, so a request that was under way at the close
    // does not look like a new retry.
    const int atClose = server.hits();
    stepWeb(3.0);
    EXPECT_EQ(server.hits(), atClose);
    EXPECT_EQ(logs().count("加载失败WebView"), failuresAtClose);
    EXPECT_FALSE(web->isScheduled("reloadWebView"));
    web->release();
}

// A reply whose connection ends inside its headers used to count as a
// loaded, empty page: no retry and no message.
TEST_F(WebPage, AReplyCutInsideItsHeadersIsAFailedLoadAndIsRetried) {
    // The status line says 200 but the reply stops in the middle of a header name, so a check of
    // the status alone would take it for a success.
    CuttingPeer peer("HTTP/1.1 200 OK\r\nContent-Le");
    VorlWebViewLayer* web = openWeb(peer.url("/privacy"));
    ASSERT_NE(web, nullptr);
    stepWeb(0.1);
    EXPECT_EQ(peer.requests(), 1);
    EXPECT_EQ(logs().count("加载失败WebView"), 1u);
    EXPECT_EQ(logs().count("显示WebView"), 0u);
    EXPECT_FALSE(web->getIsLoaded());
    EXPECT_FALSE(web->getWebView()->isVisible());
    EXPECT_TRUE(web->getLoadingSprite()->isVisible());
    stepWeb(1.2);
    EXPECT_EQ(peer.requests(), 2);
    // Takes the total past 30 s. The time-out message appears once for a cut reply, just as it
    // does when no server answers.
    step(30);
    EXPECT_EQ(messageBoxes().size(), 1u);
}

TEST_F(WebPage, NoServerForThirtySecondsShowsNetworkErrorOnceAndALaterPageStillShows) {
    // The port number is kept because a server is started on this same port later in the test, at
    // the address the view is still retrying.
    const int port = screentest::unusedPort();
    ASSERT_NE(port, 0);
    VorlWebViewLayer* web = openWeb("http://127.0.0.1:" + std::to_string(port) + "/privacy");
    ASSERT_NE(web, nullptr);

    // Half a second before the limit. With one try per second close to 30 failures are due, and
    // the bound of 20 leaves room for slow steps.
    stepWeb(29.5);
    EXPECT_TRUE(messageBoxes().empty());
    EXPECT_TRUE(web->getLoadingSprite()->isVisible());
    EXPECT_GE(logs().count("加载失败WebView"), 20u);

    stepWeb(0.6);
    std::vector<JavaCall> boxes = messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].cls, "AppActivity");
    EXPECT_EQ(boxes[0].descriptor, "(Ljava/lang/String;Ljava/lang/String;)V");
    EXPECT_EQ(boxes[0].args, (std::vector<std::string>{"Network Error", kNetworkErrorMessage}));
    EXPECT_EQ(logs().count("结束加载WebView 超时"), 1u);
    // After the time-out neither the page nor the loading picture is visible, while the view
    // itself stays on the scene and can still be closed.
    EXPECT_FALSE(web->getWebView()->isVisible());
    EXPECT_FALSE(web->getLoadingSprite()->isVisible());
    // The title bar and the close button remain.
    EXPECT_EQ(web->getParent(), scene());
    ASSERT_EQ(byText("Info", web).size(), 1u);
    EXPECT_TRUE(byText("Info", web)[0]->isShown());
    ASSERT_NE(closeItem(web), nullptr);
    EXPECT_TRUE(closeItem(web)->isShown());

    // Retries go on after the message, but further failures must not raise it again.
    stepWeb(5.0);
    EXPECT_EQ(messageBoxes().size(), 1u);
    EXPECT_FALSE(web->getIsLoaded());

    // The network comes back: the next retry shows the page.
    PrivacyServer server;
    ASSERT_EQ(server.start(port), port);
    // Longer than the pause between tries, so a retry must fall into this step. The count stays at
    // one because a successful load ends the retrying.
    stepWeb(1.2);
    EXPECT_EQ(server.hits(), 1);
    EXPECT_TRUE(web->getIsLoaded());
    EXPECT_TRUE(web->getWebView()->isVisible());
    EXPECT_FALSE(web->getLoadingSprite()->isVisible());
    EXPECT_EQ(messageBoxes().size(), 1u);
}

// Goes through the real home scene, since the dimmer belongs to it. The close tap clears the web
// flag at once, and the home scene then hides its dimmer and leaves the close status false.
TEST_F(WebPage, CloseClearsTheWebFlagAtOnceAndTheHomeDimmerWithinATenthOfASecond) {
    PrivacyServer server;
    ASSERT_NE(server.start(), 0);
    configure({{"PrivacyPolicy", server.url()}});
    ASSERT_TRUE(launch(screentest::kPhoneWindow));
    Main* home = findFirst<Main>("Main");
    ASSERT_NE(home, nullptr);
    step(1.2);
    engine::MenuItemImage* menuButton = nullptr;
    for (engine::Node* n : byPicture("menu.png"))
        if (auto* item = dynamic_cast<engine::MenuItemImage*>(n)) menuButton = item;
    ASSERT_NE(menuButton, nullptr);
    StorageCenter* storage = StorageCenter::GetInstance();

    // Several rounds: no closed view stays behind.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        tapNode(menuButton);
        step(0.3);
        ASSERT_TRUE(storage->getSidePullOpenStatus());
        tapNode(home->getSidePulllLayer()->getProvicyPolicyItem());
        // Covers the page's slide and its load, so the close button is in place and the page is
        // visible before the tap.
        stepWeb(0.6);
        ASSERT_EQ(byClass("VorlWebViewLayer").size(), 1u);
        EXPECT_TRUE(storage->getWebStatus());
        EXPECT_TRUE(home->getToumingSprite()->isVisible());
        VorlWebViewLayer* web = findFirst<VorlWebViewLayer>("VorlWebViewLayer");
        EXPECT_TRUE(web->getWebView()->isVisible());

        const size_t soundMark = sounds().size();
        tapNode(closeItem(web));
        EXPECT_FALSE(storage->getWebStatus());
        // The view loses its children during the tap but is itself removed only later. It can
        // still be queried here, and must be gone 0.25 s after the tap.
        EXPECT_EQ(web->getChildrenCount(), 0u);
        EXPECT_EQ(sounds().size(), soundMark) << "closing makes no sound";
        step(0.1);
        EXPECT_FALSE(home->getToumingSprite()->isVisible());
        EXPECT_FALSE(storage->getProvicyPolicyCloseStatus());
        step(0.15);
        EXPECT_TRUE(byClass("VorlWebViewLayer").empty());
    }
    // One request for each of the three rounds: no view loads twice, and none loads again after
    // being closed.
    EXPECT_EQ(server.hits(), 3);
}

class WebPageLayout : public WebPage, public ::testing::WithParamInterface<Layout> {};

TEST_P(WebPageLayout, ElementsSitWhereTheLayoutPutsThem) {
    const Layout& layout = GetParam();
    // No time is stepped after the view is created, so the checks below see its initial state,
    // before a load has failed or succeeded.
    const std::string url = "http://127.0.0.1:" + std::to_string(screentest::unusedPort()) + "/privacy";
    VorlWebViewLayer* web = openWeb(url, layout);
    ASSERT_NE(web, nullptr);
    const double W = winSize().width;
    const double H = winSize().height;
    const std::string folder = std::string("kiv/res/language/english/") + layout.uiFolder;

    // Positions are fractions of the window size, which lets one table serve both layouts: 0.4 of
    // a height of 1000 means y = 400.
    struct PictureCase {
        const char* picture;
        double fx, fy;
        int z;
    };
    for (const PictureCase& c : {PictureCase{"bg.png", 0.5, 0.5, 0}, PictureCase{"white.jpg", 0.5, 0.4, 0},
                                 PictureCase{"Introduction_close.png", 0.5, 0.5, 20}}) {
        SCOPED_TRACE(c.picture);
        std::vector<engine::Sprite*> found = spritesShowing(c.picture, web);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]->getParent(), web);
        EXPECT_EQ(found[0]->getDescriptionPicture(), folder + c.picture);
        EXPECT_EQ(found[0]->getLocalZOrder(), c.z);
        EXPECT_THAT(found[0]->getPosition(), Vec2Near(engine::Vec2(float(W * c.fx), float(H * c.fy))));
    }
    EXPECT_EQ(web->getLoadingSprite()->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(web->isScheduled("tanchuan"));

    engine::WebView* view = web->getWebView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getParent(), web);
    EXPECT_EQ(view->getLocalZOrder(), 0);
    EXPECT_EQ(view->getPosition(), engine::Vec2(0, 0));
    EXPECT_EQ(view->getAnchorPoint(), engine::Vec2(0, 0));
    // The page fills the lower nine tenths from the bottom left corner and leaves a title bar on
    // top. For H = 1000 it ends at 900, with the title and close button centred at 935.
    EXPECT_THAT(view->getContentSize(), SizeNear(engine::Size(float(W), float(H * 0.9))));
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(view->getScalesPageToFit());
    EXPECT_EQ(view->getURL(), url);

    engine::MenuItemImage* close = closeItem(web);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->getDescriptionPicture(), folder + "close.png");
    EXPECT_EQ(close->getSelectedImage()->getDescriptionPicture(), folder + "close.png");
    EXPECT_THAT(close->getPosition(), Vec2Near(engine::Vec2(float(W * 0.9), float(H * 0.935))));
    EXPECT_FLOAT_EQ(close->getScale(), layout.pad ? 0.8f : 0.9f);
    ASSERT_NE(close->getParent(), nullptr);
    // The button sits in a menu and the menu sits in the view. With that menu at the origin, the
    // button's position can be read directly in the view's coordinates.
    EXPECT_EQ(close->getParent()->getParent(), web);
    EXPECT_EQ(close->getParent()->getLocalZOrder(), 3);
    EXPECT_EQ(close->getParent()->getPosition(), engine::Vec2(0, 0));

    engine::Label* title = labelIn(web, "Info");
    ASSERT_NE(title, nullptr);
    EXPECT_FLOAT_EQ(title->getFontSize(), layout.pad ? 80.f : 60.f);
    EXPECT_EQ(title->getTextColor(), engine::Color4B(255, 255, 255, 255));
    EXPECT_EQ(title->getLocalZOrder(), 4);
    EXPECT_EQ(title->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_THAT(title->getPosition(), Vec2Near(engine::Vec2(float(W * 0.5), float(H * 0.935))));
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, WebPageLayout, ::testing::Values(kPhone, kTablet),
                         screentest::layoutName);
