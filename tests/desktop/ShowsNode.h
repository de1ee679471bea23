// A node that shows a picture or a text, as sprites and labels do, placed
// by its box in its parent: scene queries and aiming see it like the app's.
#pragma once

#include <string>

#include "engine/Node.h"

class ShowsNode : public engine::Node {
public:
    static ShowsNode* make(engine::Node* parent, const std::string& picture, const std::string& text,
                           engine::Rect box) {
        auto* n = new ShowsNode;
        n->autorelease();
        n->picture_ = picture;
        n->text_ = text;
        n->setPosition(box.origin);
        n->setContentSize(box.size);
        parent->addChild(n);
        return n;
    }
    std::string getDescriptionPicture() const override { return picture_; }
    bool getDescriptionText(std::string& out) const override {
        out = text_;
        return !text_.empty();
    }

private:
    std::string picture_, text_;
};
