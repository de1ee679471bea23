// Layer: a window-sized container, modal when it covers another screen.
#include "engine/Layer.h"

#include <new>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Touch.h"

namespace engine {

// Builds a container the size of the window that, while modal, keeps touches from reaching what
// lies beneath it. The modal flag alone registers nothing: the touch listener is made on first
// need, then registered when the layer is both modal and running, whichever comes last. Leaving
// the stage or clearing the flag takes it off the dispatcher but keeps the object for next time.
Layer* Layer::create() { return initOrRelease(new (std::nothrow) Layer()); }

bool Layer::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

Layer::~Layer() {
    // The listener's callback holds a bare pointer to this layer, so it comes off the dispatcher
    // before the layer is gone.
    if (modalListener_) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(modalListener_);
        modalListener_->release();
    }
}

// An 800 wide layer moved to x = -800 spans -800 to 0: a touch at x = 0 fails the strict test
// against the right edge.
bool Layer::coversPoint(const Vec2& worldPoint) const {
    const Rect area =
        getNodeToWorldTransform().applyToRect(Rect(0, 0, getContentSize().width, getContentSize().height));
    // Half-open, so a layer parked just off an edge covers none of the window.
    return worldPoint.x >= area.getMinX() && worldPoint.x < area.getMaxX() &&
           worldPoint.y >= area.getMinY() && worldPoint.y < area.getMaxY();
}

void Layer::registerModalListener() {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (!modalListener_) {
        modalListener_ = EventListenerTouchOneByOne::create();
        if (!modalListener_) return;
        modalListener_->retain();
        modalListener_->setSwallowTouches(true);
        modalListener_->onTouchBegan = [this](Touch* t, Event*) {
            return modal_ && isRunning() && isShown() && coversPoint(t->getLocation());
        };
    }
    // Both setModal() and onEnter() lead here, so any earlier registration is dropped first and
    // the one listener is not added twice.
    dispatcher->removeEventListener(modalListener_);
    dispatcher->addEventListenerWithSceneGraphPriority(modalListener_, this);
    dispatcher->cancelTouchInProgress();
}

void Layer::setModal(bool modal) {
    if (modal == modal_) return;
    modal_ = modal;
    if (modal_ && isRunning()) registerModalListener();
    if (!modal_ && modalListener_)
        Director::getInstance()->getEventDispatcher()->removeEventListener(modalListener_);
}

void Layer::onEnter() {
    Node::onEnter();
    if (modal_) registerModalListener();
}

void Layer::onExit() {
    if (modalListener_) Director::getInstance()->getEventDispatcher()->removeEventListener(modalListener_);
    Node::onExit();
}

}  // namespace engine
