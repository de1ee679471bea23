// ClippingNode: shows its children only where its stencil draws (or only
// where it does not, when inverted).
//
// The stencil is drawn with the clipping node's transform as its parent
// transform; it is retained but is not a child, so it takes no touches and
// is not in getChildren(). Clipping nodes nest.
#pragma once

#include "engine/Node.h"

namespace engine {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    void setStencil(Node* stencil);
    Node* getStencil() const { return stencil_.get(); }
    void setInverted(bool inverted) {
        if (inverted != inverted_) markDrawnStateChanged();
        inverted_ = inverted;
    }
    bool isInverted() const { return inverted_; }
    // Pixels of a sprite stencil with alpha above this count (1: any drawn
    // pixel). Draw-node stencils ignore it.
    void setAlphaThreshold(float t) {
        if (t != alphaThreshold_) markDrawnStateChanged();
        alphaThreshold_ = t;
    }
    float getAlphaThreshold() const { return alphaThreshold_; }
    void onEnter() override;
    void onExit() override;
    // Also stops the stencil's actions and timers.
    void cleanup() override;

protected:
    ClippingNode() = default;

private:
    RefPtr<Node> stencil_;
    bool inverted_ = false;
    float alphaThreshold_ = 1.f;
};

}  // namespace engine
