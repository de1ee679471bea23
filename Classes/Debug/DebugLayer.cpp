#include "Debug/DebugLayer.h"

#include <new>

#include "Config/ManagementCenter.h"
#include "Config/PackDescription.h"
#include "Config/ResourcePath.h"
#include "Dialogs/ScreenStack.h"
#include "Storage/DebugMessage.h"
#include "engine/Director.h"

// Names the container of the layer initialised last; a further DebugLayer overwrites it.
engine::Layer* f_scrollLayer = nullptr;

DebugLayer* DebugLayer::create() { return engine::initOrRelease(new (std::nothrow) DebugLayer()); }

// The global must not outlive the container it names.
DebugLayer::~DebugLayer() {
    // The comparison keeps an older layer from clearing the pointer after a newer one has stored
    // its own container there.
    if (scrollView && f_scrollLayer == scrollView->getContainer()) {
        f_scrollLayer = nullptr;
    }
}

DebugLayer* DebugLayer::createLayer() { return create(); }

void DebugLayer::onEnter() {
    engine::Layer::onEnter();
    ScreenStack::enter(this, ScreenStack::Kind::kDebugOverlay);
    ScreenStack::appear(this);
}

void DebugLayer::onExit() {
    ScreenStack::leave(this);
    engine::Layer::onExit();
}

void DebugLayer::closeOverlay() {
    if (scrollView && f_scrollLayer == scrollView->getContainer()) {
        f_scrollLayer = nullptr;
    }
    textLabel = nullptr;
    background = nullptr;
    scrollView = nullptr;
    removeAllChildrenWithCleanup(true);
    ScreenStack::vanish(this, [this] { removeFromParentAndCleanup(true); });
}

std::string DebugLayer::FielManagementPath(const std::string& name) { return ResourcePath::screen(name); }

bool DebugLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    // Only its own scroll view takes the touches over the home.
    setModal(true);
    const engine::Size winSize = engine::Director::getInstance()->getWinSize();
    const double W = winSize.width;
    const double H = winSize.height;
    const bool isPad = ManagementCenter::GetInstance()->isTabletLayout();

    background = engine::Sprite::create(FielManagementPath(PackDescription::Picture::kWhite));
    if (background) {
        background->setPosition(static_cast<float>(W / 2), static_cast<float>(H / 2));
        addChild(background);
    }

    const std::string text = DebugMessage::GetInstance()->getDebugInfo(0);
    textLabel = engine::Label::createWithTTF(text, PackDescription::Font::kText, isPad ? 55 : 27,
                                             float(static_cast<int>(W * 0.9)), engine::TextHAlignment::LEFT);
    const double h = textLabel ? textLabel->getContentSize().height : 0.0;
    const double containerHeight = h + H * 0.07;

    f_scrollLayer = engine::Layer::create();
    f_scrollLayer->setContentSize(engine::Size(static_cast<float>(W), static_cast<float>(containerHeight)));
    f_scrollLayer->setPosition(static_cast<float>(W / 2), static_cast<float>(H / 2));

    scrollView =
        engine::ScrollView::create(engine::Size(static_cast<float>(W), static_cast<float>(H)), f_scrollLayer);
    scrollView->setDelegate(this);
    scrollView->setDirection(engine::ScrollView::Direction::VERTICAL);
    scrollView->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    scrollView->setPosition(0, 0);
    addChild(scrollView, 12);

    // The container's top meets the screen's top, so the text starts 0.07 H
    // below it however short the log is.
    scrollView->setContentOffset(engine::Vec2(0, static_cast<float>(H - containerHeight)), false);

    if (textLabel) {
        textLabel->setAnchorPoint(engine::Vec2(0, 0));
        textLabel->setTextColor(engine::Color4B(0, 0, 0, 255));
        textLabel->setPosition(static_cast<float>(W * 0.05), 0);
        f_scrollLayer->addChild(textLabel, 10);
    }
    return true;
}

void DebugLayer::scrollViewDidScroll(engine::ScrollView* /*view*/) {}
