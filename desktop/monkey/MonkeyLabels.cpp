// MonkeyLabels: labels inside their frame and off the pictures of their
// screen (the definitions are in the header).
#include "monkey/MonkeyLabels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "scene/SceneQuery.h"

namespace desktop {

namespace {

// Edges closer than this touch; they do not overlap.
constexpr float kSlack = 0.5f;
// Text shown in a failure, at most.
constexpr size_t kQuoted = 40;

struct Item {
    const engine::Node* node = nullptr;
    engine::Rect box;
    std::vector<const engine::ScrollView*> views;  // the scroll views it lies in, outermost first
    float inkless = 0;                             // a label's top strip with no ink in it
};

struct Screen {
    const engine::Node* layer = nullptr;
    std::vector<Item> labels;
    std::vector<Item> pictures;
};

bool isScreen(const engine::Node* n) {
    if (!dynamic_cast<const engine::Layer*>(n)) return false;
    const std::string cls = n->getClassName();
    return cls != "Layer";
}

// Screens in the order the walk meets them, so a run reports the same one.
void collect(const engine::Node* n, size_t screen, std::vector<const engine::ScrollView*>& views,
             std::vector<Screen>& out) {
    if (!n->isVisible() || n->getOpacity() == 0) return;
    if (isScreen(n)) {
        out.push_back(Screen());
        out.back().layer = n;
        screen = out.size();
    }
    const auto* view = dynamic_cast<const engine::ScrollView*>(n);
    if (view) views.push_back(view);
    if (screen) {
        Screen& s = out[screen - 1];
        std::string text;
        if (const auto* label = dynamic_cast<const engine::Label*>(n)) {
            if (n->getDescriptionText(text) && !text.empty() && n->getContentSize().width > 0) {
                // The leading above the first line's em box holds no ink.
                const engine::Rect box = n->getWorldBoundingBox();
                const float leading = std::max(0.f, label->getLineHeight() - label->getFontSize()) *
                                      box.size.height / std::max(1.f, n->getContentSize().height);
                s.labels.push_back({n, box, views, std::min(leading, box.size.height)});
            }
        } else if (!n->getDescriptionPicture().empty()) {
            s.pictures.push_back({n, n->getWorldBoundingBox(), views});
        }
    }
    for (const engine::Node* child : n->getChildren()) collect(child, screen, views, out);
    if (view) views.pop_back();
}

bool contains(const std::vector<const engine::ScrollView*>& views, const engine::ScrollView* v) {
    return std::find(views.begin(), views.end(), v) != views.end();
}

// `box` cut to the views of `a` that `b` does not lie in.
engine::Rect clipped(const Item& a, const Item& b) {
    float l = a.box.getMinX(), r = a.box.getMaxX(), bottom = a.box.getMinY(), top = a.box.getMaxY();
    for (const engine::ScrollView* v : a.views) {
        if (contains(b.views, v)) continue;
        const engine::Rect view = v->getViewRect();
        l = std::max(l, view.getMinX());
        r = std::min(r, view.getMaxX());
        bottom = std::max(bottom, view.getMinY());
        top = std::min(top, view.getMaxY());
    }
    return engine::Rect(l, bottom, std::max(0.f, r - l), std::max(0.f, top - bottom));
}

bool holds(const engine::Rect& outer, const engine::Rect& inner) {
    return inner.getMinX() >= outer.getMinX() - kSlack && inner.getMaxX() <= outer.getMaxX() + kSlack &&
           inner.getMinY() >= outer.getMinY() - kSlack && inner.getMaxY() <= outer.getMaxY() + kSlack;
}

bool isAncestor(const engine::Node* a, const engine::Node* n) {
    for (const engine::Node* p = n->getParent(); p; p = p->getParent())
        if (p == a) return true;
    return false;
}

std::string describeBox(const engine::Rect& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%.1f, %.1f, %.1f, %.1f]", r.getMinX(), r.getMinY(), r.getMaxX(),
                  r.getMaxY());
    return buf;
}

std::string describeLabel(const Item& label, const engine::Node* screen) {
    std::string text;
    label.node->getDescriptionText(text);
    if (text.size() > kQuoted) {
        size_t cut = kQuoted;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text = text.substr(0, cut) + "...";
    }
    return "the label \"" + text + "\" of the " + screen->getClassName() + " at " + describeBox(label.box);
}

// The frame a label must stay in: its scroll view's content, or what its
// screen draws (panels and backgrounds may lie off the layer's own
// rectangle: a share sheet is built below it and slides up).
engine::Rect frameOf(const Item& label, const Screen& s) {
    for (auto it = label.views.rbegin(); it != label.views.rend(); ++it)
        if (isAncestor(s.layer, *it) && (*it)->getContainer())
            return (*it)->getContainer()->getWorldBoundingBox();
    if (s.pictures.empty()) return s.layer->getWorldBoundingBox();
    engine::Rect drawn = s.pictures.front().box;
    for (const Item& p : s.pictures) drawn = drawn.unionWithRect(p.box);
    return drawn;
}

std::string checkScreen(Screen& s) {
    for (const Item& label : s.labels) {
        const engine::Rect frame = frameOf(label, s);
        if (!holds(frame, label.box))
            return "check (j), labels stay in place: " + describeLabel(label, s.layer) +
                   " reaches outside its frame " + describeBox(frame);
    }
    // Pictures by their bottom edge: a label meets only those that start
    // below its top and no lower than the tallest picture under its bottom.
    std::sort(s.pictures.begin(), s.pictures.end(),
              [](const Item& a, const Item& b) { return a.box.getMinY() < b.box.getMinY(); });
    float tallest = 0;
    for (const Item& p : s.pictures) tallest = std::max(tallest, p.box.size.height);
    for (const Item& label : s.labels) {
        const float from = label.box.getMinY() - tallest;
        auto it = std::lower_bound(s.pictures.begin(), s.pictures.end(), from,
                                   [](const Item& p, float y) { return p.box.getMinY() < y; });
        for (; it != s.pictures.end() && it->box.getMinY() < label.box.getMaxY(); ++it) {
            const Item& picture = *it;
            if (picture.box.getMaxY() <= label.box.getMinY() || isAncestor(picture.node, label.node))
                continue;
            Item ink = label;
            ink.box.size.height -= label.inkless;
            const engine::Rect l = clipped(ink, picture);
            const engine::Rect p = clipped(picture, label);
            const float w = std::min(l.getMaxX(), p.getMaxX()) - std::max(l.getMinX(), p.getMinX());
            const float h = std::min(l.getMaxY(), p.getMaxY()) - std::max(l.getMinY(), p.getMinY());
            if (w <= kSlack || h <= kSlack || holds(p, l)) continue;
            char size[64];
            std::snprintf(size, sizeof size, " by %.1f x %.1f points", w, h);
            return "check (j), labels stay in place: " + describeLabel(label, s.layer) +
                   " overlaps the picture " + pictureFileName(picture.node->getDescriptionPicture()) +
                   " at " + describeBox(p) + size;
        }
    }
    return {};
}

}  // namespace

std::string MonkeyLabels::check() {
    const uint64_t generation = engine::Node::getDrawnStateGeneration();
    if (generation == seenGeneration_) return {};
    seenGeneration_ = generation;
    const engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return {};
    ++looks_;
    std::vector<Screen> screens;
    std::vector<const engine::ScrollView*> views;
    collect(scene, 0, views, screens);
    for (Screen& s : screens) {
        const std::string why = checkScreen(s);
        if (!why.empty()) return why;
    }
    return {};
}

}  // namespace desktop
