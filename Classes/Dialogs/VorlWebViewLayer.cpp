/*
 * Shows a web page under a title bar, with a spinner until the first good load. init() starts the
 * load and a single 30 s limit; from there the web view's callbacks drive everything. A failure
 * sets isLoadFailed and schedules a reload, and a finish either uses up that flag or reveals the
 * page and stops the limit. closeCallback() ends it all: it reports through StorageCenter, stops
 * the load, cancels the timers and empties the layer before it vanishes.
 */
#include "Dialogs/VorlWebViewLayer.h"

#include <new>

#include "Config/ManagementCenter.h"
#include "Config/PackDescription.h"
#include "Config/ResourcePath.h"
#include "Dialogs/ScreenStack.h"
#include "Platform/AndroidThirdPartyManager.h"
#include "Storage/StorageCenter.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"

namespace {

// Pause before a failed load is tried again, so an offline phone is not
// hammered by back-to-back reloads.
constexpr float kRetryDelay = 1.0f;
// Counted once from the opening of the page, not per load: retries do not restart it, and the
// first good load cancels it.
constexpr float kTimeOut = 30.0f;

}  // namespace

VorlWebViewLayer* VorlWebViewLayer::create() {
    return engine::initOrRelease(new (std::nothrow) VorlWebViewLayer());
}

VorlWebViewLayer::~VorlWebViewLayer() = default;

std::string VorlWebViewLayer::enFielManagementPath(const std::string& name) {
    return ResourcePath::english(name);
}

std::string VorlWebViewLayer::FielManagementPath(const std::string& name) {
    return ResourcePath::screen(name);
}

bool VorlWebViewLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    isLoadFailed = false;
    isLoaded = false;
    // The close button is the only way out; nothing beneath takes a touch.
    setModal(true);
    const engine::Size winSize = engine::Director::getInstance()->getWinSize();
    const double W = winSize.width;
    const double H = winSize.height;

    engine::Sprite* bg = engine::Sprite::create(enFielManagementPath(PackDescription::Picture::kBackground));
    if (bg) {
        bg->setPosition(static_cast<float>(W / 2), static_cast<float>(H / 2));
        addChild(bg, 0);
    }
    engine::Sprite* white = engine::Sprite::create(enFielManagementPath(PackDescription::Picture::kWhite));
    if (white) {
        white->setPosition(static_cast<float>(W / 2), static_cast<float>(H * 0.4));
        addChild(white, 0);
    }

    buildWebView(W, H);
    buildTitleBar(W, H);
    buildSpinner(W, H);
    // Runs alongside the retries, so a page that keeps failing reports to the user once and not on
    // each attempt.
    scheduleOnce([this](float dt) { tanchuan(dt); }, "tanchuan", kTimeOut);
    return true;
}

// Covers the window below the title bar; shown once a load has finished.
void VorlWebViewLayer::buildWebView(double W, double H) {
    webView = engine::WebView::create();
    if (webView) {
        webView->setPosition(0, 0);
        webView->setAnchorPoint(engine::Vec2(0.f, 0.f));
        // Leaves the top tenth free: in a window 1000 high the page fills 0 to 900, and the close
        // button and title are centred at 935.
        webView->setContentSize(engine::Size(static_cast<float>(W), static_cast<float>(H * 0.9)));
        webView->loadURL(ManagementCenter::GetInstance()->getPrivacyPolicy());
        webView->setScalesPageToFit(true);
        webView->setOnShouldStartLoading([this](engine::WebView* sender, const std::string& url) {
            return onWebViewShouldStartLoading(sender, url);
        });
        webView->setOnDidFinishLoading([this](engine::WebView* sender, const std::string& url) {
            onWebViewDidFinishLoading(sender, url);
        });
        webView->setOnDidFailLoading([this](engine::WebView* sender, const std::string& url) {
            onWebViewDidFailLoading(sender, url);
        });
        addChild(webView, 0);
        // Hidden until a load succeeds, so the user sees the spinner and not a blank or error
        // page.
        webView->setVisible(false);
    }
}

// The close button and the "Info" title across the top.
void VorlWebViewLayer::buildTitleBar(double W, double H) {
    const bool isPad = ManagementCenter::GetInstance()->isTabletLayout();
    const std::string closePicture = enFielManagementPath(PackDescription::Picture::kClose);
    engine::MenuItemImage* closeItem = engine::MenuItemImage::create(
        closePicture, closePicture, [this](engine::Ref* sender) { closeCallback(sender); });
    if (closeItem) {
        closeItem->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        closeItem->setPosition(static_cast<float>(W * 0.9), static_cast<float>(H * 0.935));
        engine::Menu* menu = engine::Menu::create({closeItem});
        // At the origin, so the close button's position counts from the window's corner.
        menu->setPosition(0, 0);
        menu->setAnchorPoint(engine::Vec2(0.f, 0.f));
        addChild(menu, 3);
        // The anchor is the button's middle, so scaling shrinks it around that point and leaves it
        // in line with the title.
        closeItem->setScale(isPad ? 0.8f : 0.9f);
    }

    engine::Label* title = engine::Label::createWithSystemFont("Info", "", isPad ? 80.f : 60.f);
    if (title) {
        title->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        title->setPosition(static_cast<float>(W * 0.5), static_cast<float>(H * 0.935));
        title->setTextColor(engine::Color4B(255, 255, 255, 255));
        addChild(title, 4);
    }
}

// Turns in the middle of the window until a load finishes or fails.
void VorlWebViewLayer::buildSpinner(double W, double H) {
    loadingSprite = engine::Sprite::create(enFielManagementPath(PackDescription::Picture::kLoading));
    if (loadingSprite) {
        loadingSprite->setPosition(static_cast<float>(W / 2), static_cast<float>(H / 2));
        addChild(loadingSprite, 20);
        loadingSprite->runAction(engine::RepeatForever::create(engine::RotateTo::create(3.0f, 1000.0f)));
    }
}

void VorlWebViewLayer::onEnter() {
    engine::Layer::onEnter();
    // closeCallback() acts only if the register says this page may, so without this entry the
    // close button would depend on a screen the register does not know.
    ScreenStack::enter(this, ScreenStack::Kind::kWebPage);
}

void VorlWebViewLayer::onExit() {
    ScreenStack::leave(this);
    engine::Layer::onExit();
}

bool VorlWebViewLayer::onWebViewShouldStartLoading(engine::WebView* /*sender*/, const std::string& /*url*/) {
    engine::log("将要加载WebView");
    // A new load starts with a clean slate; a mark left from an earlier failure would make its
    // finish be taken for that failure's report.
    isLoadFailed = false;
    return true;
}

void VorlWebViewLayer::onWebViewDidFinishLoading(engine::WebView* /*sender*/, const std::string& /*url*/) {
    engine::log("结束加载WebView");
    if (isLoadFailed) {
        // The platform's finished report for the page that just failed.
        engine::log("结束加载WebView return");
        // Uses up the mark so that it swallows one report only. Fail, finish, reload, finish: the
        // first finish returns here and the second shows the page.
        isLoadFailed = false;
        return;
    }
    engine::log("显示WebView");
    isLoaded = true;
    // The page is there, so the time limit must not hide it again or raise the network message.
    unschedule("tanchuan");
    if (loadingSprite) {
        loadingSprite->setVisible(false);
    }
    if (webView) {
        // Also reached after the time limit has passed, since the retries go on: a late success
        // still brings the page up.
        webView->setVisible(true);
    }
}

void VorlWebViewLayer::onWebViewDidFailLoading(engine::WebView* /*sender*/, const std::string& /*url*/) {
    engine::log("加载失败WebView");
    isLoadFailed = true;
    // No limit while the page is open; closing the layer cancels the timer.
    scheduleOnce([this](float dt) { reloadWebView(dt); }, "reloadWebView", kRetryDelay);
}

void VorlWebViewLayer::reloadWebView(float /*dt*/) {
    // The pointer is null once the page has been closed.
    if (webView) {
        webView->reload();
    }
}

// Runs when the limit ends without a good load: tells the user and hides both the page and the
// spinner. The layer itself stays open, with its close button, and pending retries are left
// running.
void VorlWebViewLayer::tanchuan(float /*dt*/) {
    if (isLoaded) {
        return;
    }
    engine::log("结束加载WebView 超时");
    AndroidThirdPartyManager::GetInstance()->showMessageOfWebView(
        "Network Error",
        "Sorry,we are unable to connect server at this time. Please check your internet connection and try "
        "again.");
    if (webView) {
        webView->setVisible(false);
    }
    if (loadingSprite) {
        loadingSprite->setVisible(false);
    }
}

void VorlWebViewLayer::closeCallback(engine::Ref* /*sender*/) {
    if (!ScreenStack::acts(this)) {
        return;
    }
    StorageCenter* storage = StorageCenter::GetInstance();
    // Both flags are set before anything is torn down, so whoever polls them learns of the close
    // without waiting for the layer to vanish.
    storage->setWebStatus(false);
    storage->setProvicyPolicyCloseStatus(true);
    // A load still under way must not report, and so retry, after the close.
    if (webView) {
        webView->stopLoading();
    }
    // Cleared before the children are removed, as the layer's child list is what keeps them alive;
    // the null checks in the callbacks then hold for anything that arrives late.
    webView = nullptr;
    loadingSprite = nullptr;
    // Drops a waiting reload and the time limit, so no network message appears after the user has
    // left.
    unscheduleAllCallbacks();
    removeAllChildrenWithCleanup(true);
    // Empty, it still takes a quick second tap; then off the scene.
    ScreenStack::vanish(this, [this] { removeFromParentAndCleanup(true); });
}
