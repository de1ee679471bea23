// DemoApplication: the built-in demo scene.
#include "DemoApplication.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/Event.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"

namespace desktop {

namespace {

using engine::Color4B;
using engine::Color4F;
using engine::Vec2;

// Builds one scene entirely in code and hands it to the Director. The launch method makes sure
// there is a view, fixes the design resolution and frame interval, then runs the scene that
// buildScene assembles with the picture, outline and label helpers. Positions are in design units
// with y growing upwards, so places near the top are written as H minus an offset. Two listeners
// registered at the end of buildScene move a dot under the finger and end the Director on the back
// key.
const Color4F kBrand{0.13f, 0.36f, 0.62f, 1.f};
const char* kFont = "fonts/Roboto-Light.ttf";

// A picture drawn in code, so the demo needs no packaged files: a vertical
// gradient between two colours.
engine::Texture2D* gradient(int w, int h, Color4B top, Color4B bottom, const std::string& name) {
    // Four bytes per pixel, row after row. The sizes are widened before multiplying, so the
    // product is not computed in int.
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        // Runs from 0 on the first row to 1 on the last. A picture one row high would divide by
        // zero, so it takes the top colour.
        float t = h > 1 ? float(y) / float(h - 1) : 0.f;
        // The difference may be negative: the cover's red goes from 250 to 200, so halfway down it
        // is 250 - 50 * 0.5 = 225.
        uint8_t c[4] = {uint8_t(top.r + (bottom.r - top.r) * t), uint8_t(top.g + (bottom.g - top.g) * t),
                        uint8_t(top.b + (bottom.b - top.b) * t), uint8_t(top.a + (bottom.a - top.a) * t)};
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 4; ++k) px[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(k)] = c[k];
    }
    return engine::Texture2D::createWithPixels(std::move(px), w, h, name);
}

// Walks the outline clockwise from the right end of the top edge, with the rectangle's lower left
// corner at the origin. Each corner adds segments + 1 points, and the straight edges are simply
// the gaps between corners. Needs segments of at least 1, since it is a divisor, and r no more
// than half the shorter side, or the arcs overlap.
std::vector<Vec2> roundedRect(float w, float h, float r, int segments) {
    std::vector<Vec2> out;
    // Top right, bottom right, bottom left, top left: the same order as the angle sweeps, or the
    // outline would cross itself.
    const Vec2 centres[4] = {Vec2(w - r, h - r), Vec2(w - r, r), Vec2(r, r), Vec2(r, h - r)};
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i <= segments; ++i) {
            // Sine gives x and cosine y, so the angle runs clockwise from straight up. Corner 1
            // with i = 3 of 6 gives 135 degrees, pointing right and down.
            float a = float(M_PI) * 0.5f * (float(corner) + float(i) / float(segments));
            out.push_back(centres[corner] + Vec2(r * std::sin(a), r * std::cos(a)));
        }
    }
    return out;
}

// Passes on a null when the label cannot be made. Callers test for it, so that text is left out
// and the rest of the scene still builds.
engine::Label* label(const std::string& text, float size, float x, float y) {
    engine::Label* l = engine::Label::createWithTTF(text, kFont, size);
    if (l) l->setPosition(x, y);
    return l;
}

engine::Scene* buildScene() {
    engine::Scene* scene = engine::Scene::create();
    const float W = DemoApplication::kDesignWidth, H = DemoApplication::kDesignHeight;

    engine::DrawNode* bg = engine::DrawNode::create();
    bg->drawSolidRect(Vec2(0, 0), Vec2(W, H), Color4F(0.96f, 0.96f, 0.97f, 1.f));
    bg->drawSolidRect(Vec2(0, H - 128), Vec2(W, H), kBrand);
    scene->addChild(bg, -1);

    if (auto* title = label("STORY HUB", 48, W / 2, H - 70)) scene->addChild(title);
    if (auto* hint = label("Demo scene: the app is not built in. Esc quits.", 26, W / 2, H - 180)) {
        hint->setTextColor(Color4B(60, 60, 70, 255));
        scene->addChild(hint);
    }

    // A cover clipped to rounded corners.
    engine::Texture2D* coverPicture =
        gradient(300, 400, Color4B(250, 170, 60, 255), Color4B(200, 60, 90, 255), "demo-cover");
    engine::Sprite* cover = engine::Sprite::createWithTexture(coverPicture);
    engine::DrawNode* mask = engine::DrawNode::create();
    // The same size as the picture, so only the corners are cut away. Four corners of 7 points
    // make 28 vertices.
    std::vector<Vec2> outline = roundedRect(300, 400, 28, 6);
    mask->drawPolygon(outline.data(), int(outline.size()), Color4F(1, 0, 0, 1), 0, Color4F(1, 0, 0, 1));
    engine::ClippingNode* clip = engine::ClippingNode::create(mask);
    // A sprite is placed by its centre, so half of 300 by 400 makes it fill the mask exactly.
    cover->setPosition(150, 200);
    clip->addChild(cover, 1);
    clip->setContentSize(engine::Size(300, 400));
    // The clip covers x 225 to 525 and y 674 to 1074, which puts the badge at (515, 1064) on its
    // top right corner.
    clip->setPosition(W / 2 - 150, H - 660);
    scene->addChild(clip);
    if (auto* caption = label("A rounded clip", 30, 150, 60)) clip->addChild(caption, 2);

    // A pulsing badge over the cover's corner.
    engine::DrawNode* badge = engine::DrawNode::create();
    // Ten points 36 degrees apart, alternately 42 and 18 from the centre, make a five-pointed star
    // with one tip straight up.
    std::vector<Vec2> star;
    for (int i = 0; i < 10; ++i) {
        float a = float(M_PI) * float(i) / 5.f, r = i % 2 ? 18.f : 42.f;
        star.push_back(Vec2(r * std::sin(a), r * std::cos(a)));
    }
    badge->drawPolygon(star.data(), int(star.size()), Color4F(1.f, 0.8f, 0.1f, 1.f), 2,
                       Color4F(0.6f, 0.4f, 0, 1));
    badge->setPosition(W / 2 + 140, H - 270);
    // The reverse undoes the growth, so each 1.6 s cycle ends at the starting size and the repeat
    // does not drift.
    auto* pulse = engine::ScaleBy::create(0.8f, 1.25f);
    badge->runAction(engine::RepeatForever::create(
        engine::Sequence::create({pulse, static_cast<engine::FiniteTimeAction*>(pulse->reverse())})));
    scene->addChild(badge);

    // A strip of tiles that scrolls sideways.
    const int tiles = 8;
    const float tileW = 200, tileH = 260, gap = 24;
    engine::Layer* strip = engine::Layer::create();
    // One gap before each tile and one after the last: 8 * 224 + 24 = 1816, wider than the 750 of
    // the view, so there is something to scroll.
    strip->setContentSize(engine::Size(tiles * (tileW + gap) + gap, tileH + 2 * gap));
    for (int i = 0; i < tiles; ++i) {
        float hue = float(i) / float(tiles);
        Color4B a(uint8_t(80 + 170 * hue), uint8_t(200 - 120 * hue), 220, 255);
        Color4B b(uint8_t(40 + 100 * hue), uint8_t(90 - 40 * hue), 160, 255);
        engine::Sprite* tile = engine::Sprite::createWithTexture(
            gradient(int(tileW), int(tileH), a, b, "demo-tile-" + std::to_string(i)));
        // Centres lie 224 apart, from 124 to 1692. The last tile ends at 1792, leaving the closing
        // gap of 24.
        tile->setPosition(gap + tileW / 2 + i * (tileW + gap), gap + tileH / 2);
        strip->addChild(tile);
        if (auto* n = label(std::to_string(i + 1), 64, tileW / 2, tileH / 2)) tile->addChild(n);
    }
    engine::ScrollView* scroll = engine::ScrollView::create(engine::Size(W, tileH + 2 * gap), strip);
    scroll->setDirection(engine::ScrollView::Direction::HORIZONTAL);
    scroll->setPosition(0, 240);
    scene->addChild(scroll);
    if (auto* more = label("Drag the strip", 30, W / 2, 200)) {
        more->setTextColor(Color4B(60, 60, 70, 255));
        scene->addChild(more);
    }

    // A dot under the finger.
    engine::DrawNode* dot = engine::DrawNode::create();
    // The points surround the node's own origin, so setting the dot's position centres it on the
    // finger.
    std::vector<Vec2> circle;
    for (int i = 0; i < 24; ++i) {
        float a = 2.f * float(M_PI) * float(i) / 24.f;
        circle.push_back(Vec2(22 * std::cos(a), 22 * std::sin(a)));
    }
    dot->drawPolygon(circle.data(), int(circle.size()), Color4F(kBrand.r, kBrand.g, kBrand.b, 0.6f), 0,
                     kBrand);
    dot->setVisible(false);
    scene->addChild(dot, 10);
    auto* touch = engine::EventListenerTouchOneByOne::create();
    // Returning true claims the touch; otherwise the moved and ended callbacks would not follow.
    touch->onTouchBegan = [dot](engine::Touch* t, engine::Event*) {
        dot->setPosition(t->getLocation());
        dot->setVisible(true);
        return true;
    };
    touch->onTouchMoved = [dot](engine::Touch* t, engine::Event*) { dot->setPosition(t->getLocation()); };
    touch->onTouchEnded = [dot](engine::Touch*, engine::Event*) { dot->setVisible(false); };
    // Tying the listener to the dot keeps it from outliving the node whose raw pointer its
    // callbacks hold.
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, dot);

    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [](engine::KeyCode k, engine::Event*) {
        if (k == engine::KeyCode::BACK) engine::Director::getInstance()->end();
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys,
                                                                                                  scene);
    return scene;
}

}  // namespace

bool DemoApplication::applicationDidFinishLaunching() {
    engine::Director* d = engine::Director::getInstance();
    engine::GLView* view = d->getOpenGLView();
    // The host sets a view before it runs the app, and that one is kept; a view is created here
    // only when there is none.
    if (!view) {
        view = engine::GLView::create("hub demo");
        d->setOpenGLView(view);
    }
    // EXACT_FIT stretches the design area over the whole view, so a view of other proportions
    // distorts the picture instead of adding borders.
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::EXACT_FIT);
    d->setAnimationInterval(1.0 / 60.0);
    engine::log("DEMO: the app is not built in; showing the demo scene");
    d->runWithScene(buildScene());
    return true;
}

void DemoApplication::applicationDidEnterBackground() { engine::Director::getInstance()->stopAnimation(); }

void DemoApplication::applicationWillEnterForeground() { engine::Director::getInstance()->startAnimation(); }

}  // namespace desktop
