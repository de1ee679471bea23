/*
 * Drives the engine by hand: after SetUp() has built a Director with a view, a virtual clock and
 * an empty scene, the fixture moves time on only through frames(). The input helpers queue an
 * event and then call frames(), and the larger gestures are made of the smaller ones. The finders
 * share one tree walk, visit(), and differ in their match and in whether they stop at the first
 * hit.
 */
#include "support/EngineTest.h"

#include <cmath>
#include <functional>
#include <memory>

#include "engine/GLView.h"
#include "engine/Ref.h"

using namespace engine;

namespace {
// Tests a node before its children, so a matching parent comes ahead of its matching descendants.
// With firstOnly, the check of `out` on entry also ends the walk for the siblings still waiting in
// the callers' loops.
void visit(Node* node, const std::function<bool(Node*)>& match, std::vector<Node*>& out, bool firstOnly) {
    if (!node || (firstOnly && !out.empty())) return;
    if (match(node)) {
        out.push_back(node);
        if (firstOnly) return;
    }
    for (Node* child : node->getChildren()) visit(child, match, out, firstOnly);
}

bool pictureMatches(const std::string& path, const std::string& picture) {
    if (picture.empty() || path.empty()) return false;
    if (path == picture) return true;
    // The slash makes the match start at a whole file or folder name: "btn.png" finds "ui/btn.png"
    // but not "ui/bigbtn.png".
    std::string tail = "/" + picture;
    return path.size() > tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
}
}  // namespace

void EngineTest::SetUp() {
    Director::reset();
    GLView* view = GLView::create("test", design_);
    view->setDesignResolutionSize(design_.width, design_.height, ResolutionPolicy::EXACT_FIT);
    director()->setOpenGLView(view);
    director()->setClock(std::make_unique<VirtualClock>(kFrame));
    director()->runWithScene(Scene::create());
    PoolManager::drain();
}

void EngineTest::TearDown() {
    // Verified last, so misuse logged while the Director is reset and the pool drained fails the
    // test too.
    Director::reset();
    PoolManager::drain();
    misuse_.verify();
}

void EngineTest::step(double seconds) {
    // Rounds up to whole frames: 0.51 s is 30.6 frames and runs 31. Taking off 1e-6 keeps a
    // quotient that rounding left just above a whole number from costing an extra frame.
    int count = int(std::ceil(seconds / kFrame - 1e-6));
    frames(count);
}

void EngineTest::frames(int count) {
    for (int i = 0; i < count; ++i) director()->step(kFrame);
}

void EngineTest::press(const Vec2& point) {
    director()->queueTouchBegan(point);
    frames(1);
}

void EngineTest::move(const Vec2& point) {
    director()->queueTouchMoved(point);
    frames(1);
}

void EngineTest::release(const Vec2& point) {
    director()->queueTouchEnded(point);
    frames(1);
}

void EngineTest::tap(const Vec2& point) {
    press(point);
    release(point);
}

void EngineTest::tap(const Node* node) {
    if (!node) {
        ADD_FAILURE() << "tap on a null node";
        return;
    }
    tap(centreOf(node));
}

void EngineTest::drag(const Vec2& from, const Vec2& to, int steps) {
    press(from);
    // At least one move is made, and the last fraction is 1. From x = 0 to x = 100 in 4 steps the
    // moves are at 25, 50, 75 and 100, and with the press and the release the drag takes 6 frames.
    if (steps < 1) steps = 1;
    for (int i = 1; i <= steps; ++i) move(from + (to - from) * (float(i) / float(steps)));
    release(to);
}

void EngineTest::key(KeyCode code) {
    director()->queueKeyReleased(code);
    frames(1);
}

Vec2 EngineTest::centreOf(const Node* node) {
    Rect r = node->getWorldBoundingBox();
    return Vec2(r.getMidX(), r.getMidY());
}

Node* EngineTest::findByClassName(const std::string& className, Node* root) const {
    std::vector<Node*> out;
    // Without a root the walk starts at the running scene; visit() accepts null, so having no
    // scene gives an empty result.
    visit(
        root ? root : scene(), [&](Node* n) { return n->getClassName() == className; }, out, true);
    return out.empty() ? nullptr : out.front();
}

std::vector<Node*> EngineTest::findAllByClassName(const std::string& className, Node* root) const {
    std::vector<Node*> out;
    visit(
        root ? root : scene(), [&](Node* n) { return n->getClassName() == className; }, out, false);
    return out;
}

Node* EngineTest::findByPicture(const std::string& picture, Node* root) const {
    std::vector<Node*> out;
    visit(
        root ? root : scene(), [&](Node* n) { return pictureMatches(n->getDescriptionPicture(), picture); },
        out, true);
    return out.empty() ? nullptr : out.front();
}

std::vector<Node*> EngineTest::findAllByPicture(const std::string& picture, Node* root) const {
    std::vector<Node*> out;
    visit(
        root ? root : scene(), [&](Node* n) { return pictureMatches(n->getDescriptionPicture(), picture); },
        out, false);
    return out;
}

Node* EngineTest::findByText(const std::string& text, Node* root) const {
    std::vector<Node*> out;
    visit(
        root ? root : scene(),
        [&](Node* n) {
            std::string s;
            // The text is compared only when the node reports having one, so a search for ""
            // doesn't match nodes without text.
            return n->getDescriptionText(s) && s == text;
        },
        out, true);
    return out.empty() ? nullptr : out.front();
}
