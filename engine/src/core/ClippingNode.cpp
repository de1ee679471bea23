// ClippingNode: children shown only inside (or outside) the stencil.
//
// The stencil is retained but is not a child, so it never shows up in the
// scene tree; it follows the clipping node into and out of the running scene
// so that its own actions and timers run while the clipping node does.
#include "engine/ClippingNode.h"

namespace engine {

ClippingNode* ClippingNode::create() { return create(nullptr); }

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* node = new ClippingNode();
    if (!node->init()) {
        node->release();
        return nullptr;
    }
    node->setStencil(stencil);
    node->autorelease();
    return node;
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_.get()) return;
    markDrawnStateChanged();
    RefPtr<Node> old = stencil_;  // alive through its onExit
    stencil_ = stencil;
    if (old && old->isRunning()) old->onExit();
    if (stencil_ && isRunning() && !stencil_->isRunning()) stencil_->onEnter();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_ && !stencil_->isRunning()) stencil_->onEnter();
}

void ClippingNode::onExit() {
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

}  // namespace engine
