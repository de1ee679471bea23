// The GLES2 renderer drawn off-screen: pixels checked at chosen points.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "RenderFixture.h"
#include "engine/Action.h"
#include "engine/DrawNode.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/ScrollView.h"
#include "engine/WebView.h"
#include "support/TempDir.h"

using namespace engine;
using namespace rendertest;

namespace {

const std::string kFont = std::string(STORYHUB_SOURCE_DIR) + "/assets/fonts/Roboto-Light.ttf";

// Rounded rectangle outline built the way the app's picture mask builds it:
// whole-point corner offsets, corners clockwise from the top left.
std::vector<Vec2> roundedOutline(Vec2 lo, Vec2 hi, float radius, unsigned segments) {
    // segments must be at least 1: with 0 the step is infinite, and 0 times it gives NaN, which
    // the conversion to int below has no defined result for.
    const float step = float(M_PI_2) / float(segments);
    std::vector<Vec2> off;
    for (unsigned i = 0; i <= segments; ++i) {
        // The angle runs from 90 degrees down to 0, so the offsets start on the side and end at
        // the top.
        float a = float(segments - i) * step;
        // Cut to whole points. Radius 12 in 4 segments gives (12,0), (11,4), (8,8), (4,11),
        // (0,12), a quarter circle that the four corners below share by mirroring it.
        off.push_back(Vec2(float(int(std::sin(a) * radius)), float(int(std::cos(a) * radius))));
    }
    // The four loops alternate in direction, so that each corner begins on the edge where the last
    // one ended. Running one of them the other way would make the outline cross itself.
    std::vector<Vec2> out;
    // Top left: from (lo.x, hi.y - radius) on the left edge up to (lo.x + radius, hi.y) on the top
    // edge.
    for (unsigned i = 0; i <= segments; ++i)
        out.push_back(Vec2(lo.x + radius - off[i].x, hi.y - radius + off[i].y));
    // Top right, offsets read backwards, from the top edge to the right one. The counter is signed
    // because an unsigned one would wrap at 0 and keep the loop going.
    for (int i = int(segments); i >= 0; --i)
        out.push_back(Vec2(hi.x - radius + off[size_t(i)].x, hi.y - radius + off[size_t(i)].y));
    // Bottom right: from the right edge, radius above the corner, down to the bottom edge.
    for (unsigned i = 0; i <= segments; ++i)
        out.push_back(Vec2(hi.x - radius + off[i].x, lo.y + radius - off[i].y));
    // Bottom left, backwards again, ending on the left edge below the first point.
    for (int i = int(segments); i >= 0; --i)
        out.push_back(Vec2(lo.x + radius - off[size_t(i)].x, lo.y + radius - off[size_t(i)].y));
    // 4 * (segments + 1) points, 20 for 4 segments. The first point is not repeated at the end, so
    // the polygon is closed by whoever draws it.
    return out;
}

// A picture of one colour centred on (x, y), not yet on the scene.
Sprite* solidAt(float w, float h, Color4B c, float x, float y) {
    // Position means the centre here, as the anchor is left as it is; placed() further down moves
    // the anchor to the lower left corner instead. Mixing the two up shifts a picture by half its
    // size.
    Sprite* s = solidSprite(w, h, c);
    s->setPosition(x, y);
    return s;
}

// A filled polygon with a border of width 0. It serves as a visible shape and as a clip's stencil,
// where the tests look at which pixels it covers and not at its colour.
DrawNode* polygonNode(const std::vector<Vec2>& points, Color4F fill = Color4F(1, 0, 0, 1)) {
    DrawNode* d = DrawNode::create();
    d->drawPolygon(points.data(), int(points.size()), fill, 0, fill);
    return d;
}

// Corners go counterclockwise from the lower left, while roundedOutline goes clockwise, so the
// clip tests feed stencils of both windings.
DrawNode* squareNode(float x0, float y0, float x1, float y1) {
    return polygonNode({Vec2(x0, y0), Vec2(x1, y0), Vec2(x1, y1), Vec2(x0, y1)});
}

using RenderTest = RenderFixture;

// The three squares overlap at (25, 25), and each has a spot of its own to look at. The last
// checks sit a fraction of a point either side of an edge, to catch a picture that is off by one
// pixel.
TEST_F(RenderTest, SpritesShowTheirColoursInDrawOrderStretchedToTheWindow) {
    Sprite* red = solidAt(20, 20, kRed, 20, 20);      // covers 10..30
    Sprite* green = solidAt(20, 20, kGreen, 30, 30);  // 20..40, drawn over red
    Sprite* blue = solidAt(20, 20, kBlue, 25, 25);    // 15..35, under both
    scene()->addChild(red);
    scene()->addChild(green, 1);
    // Added last but with the lowest order, so blue shows only where neither of the others lies,
    // as at (16, 34): above red's top at 30 and left of green's side at 20.
    scene()->addChild(blue, -1);
    draw();

    expectPixels({
        {12, 12, kRed},
        {25, 25, kGreen},
        {16, 34, kBlue},
        {60, 60, kBlack},
    });
    // Exact fit: 20 points are 40 pixels across and 20 pixels high.
    expectPixels({
        {10.3f, 20, kRed},
        {9.7f, 20, kBlack},
        {20, 10.5f, kRed},
        {20, 9.5f, kBlack},
    });
}

// Each picture stands on black, so the pixel read back is the picture's colour times its opacity
// with nothing else mixed in.
TEST_F(RenderTest, OpacityCascadesTintMultipliesAndHiddenSubtreesAreSkipped) {
    Node* half = Node::create();
    half->setOpacity(128);
    scene()->addChild(half);
    half->addChild(solidAt(20, 20, kWhite, 15, 50));
    Sprite* b = solidAt(20, 20, kWhite, 40, 50);
    // Opacities multiply down the tree: 128 of 255 inside 128 of 255 leaves 255 * 0.502 * 0.502,
    // about 64.
    b->setOpacity(128);
    half->addChild(b);
    Sprite* tinted = solidSprite(20, 20, kWhite);
    tinted->setColor(Color3B(255, 0, 0));
    tinted->setPosition(65, 50);
    scene()->addChild(tinted);
    Node* hidden = Node::create();
    // Hidden is the parent, not the picture, which itself stays visible: the whole subtree has to
    // be passed over.
    hidden->setVisible(false);
    scene()->addChild(hidden);
    hidden->addChild(solidAt(20, 20, kWhite, 90, 50));
    draw();

    // A tolerance of 2 leaves room for rounding when the opacity is multiplied and blended.
    EXPECT_COLOUR_NEAR(pixel(15, 50), Color4B(128, 128, 128, 255), 2);
    EXPECT_COLOUR_NEAR(pixel(40, 50), Color4B(64, 64, 64, 255), 2);
    EXPECT_COLOUR(pixel(65, 50), kRed);
    EXPECT_COLOUR(pixel(90, 50), kBlack);
}

// Points are picked where the untransformed picture would give another answer: (40, 50) is red if
// the bar is not turned, and (51, 71) is black if the green square is not scaled.
TEST_F(RenderTest, RotationScaleAndFlipMoveThePicture) {
    Sprite* bar = solidAt(40, 10, kRed, 25, 50);
    bar->setRotation(90);  // now 10 wide, 40 high: x 20..30, y 30..70
    scene()->addChild(bar);
    Sprite* small = solidAt(10, 10, kGreen, 60, 80);
    small->setScale(2);  // 50..70 x 70..90
    scene()->addChild(small);
    // Red in its left half and blue in its right, 20 points wide around x 80, so it spans 70..90
    // and its halves meet at 80.
    Sprite* split = Sprite::createWithTexture(solidTexture(20, 10, kRed, kBlue, true));
    split->setPosition(80, 20);
    split->setFlippedX(true);
    scene()->addChild(split);
    draw();

    expectPixels({
        {25, 65, kRed},
        {40, 50, kBlack},
        {51, 71, kGreen},
        {69, 89, kGreen},
        {72, 80, kBlack},
    });
    // Flipped: the right half of the picture shows on the left.
    EXPECT_COLOUR(pixel(73, 20), kBlue);
    // The other half is checked too, since a picture painted blue all over would pass the first
    // check alone.
    EXPECT_COLOUR(pixel(87, 20), kRed);
}

// Glyph shapes depend on the font rasteriser, so the test counts inked pixels inside and outside
// the label's box instead of comparing with a stored picture.
TEST_F(RenderTest, LabelInkStaysInsideItsBoxInItsColour) {
    Label* label = Label::createWithTTF("Hello", kFont, 30);
    ASSERT_NE(label, nullptr);
    label->setTextColor(Color4B(255, 0, 0, 255));
    label->setPosition(50, 50);
    scene()->addChild(label);
    draw();

    // The box is taken in world coordinates, the same points that the pixel helpers take.
    const Rect box = label->getWorldBoundingBox();
    // A label that draws nothing has no ink outside its box either, so a minimum inside is needed
    // as well.
    EXPECT_GT(inkInside(box), 40);
    EXPECT_EQ(inkOutside(box, 0.5f), 0);
    // Antialiased red text: pure red at the strongest pixel, no green or blue.
    int strongest = 0;
    // Four bytes a pixel, in the order red, green, blue, alpha.
    for (size_t i = 0; i < frame().size(); i += 4) {
        strongest = std::max(strongest, int(frame()[i]));
        EXPECT_LE(int(frame()[i + 1]), 2);
        EXPECT_LE(int(frame()[i + 2]), 2);
    }
    // The strongest pixel blends the glyph's fullest texel with a neighbour
    // (linear filtering over the 2x stretch), which conforming GLs weight and
    // round a few steps apart (llvmpipe 250, softpipe 249); a dimmed colour
    // falls far lower.
    EXPECT_GE(strongest, 245);

    // New text is uploaded again; unchanged text is not.
    draw();
    // The first draw uploaded the text's picture; this one finds it on the GPU and sends nothing.
    EXPECT_EQ(renderer().getLastFrameStats().uploads, 0u);
    label->setString("Hello again");
    draw();
    EXPECT_EQ(renderer().getLastFrameStats().uploads, 1u);
    // The box is asked for again, because the longer string has made the label wider than the one
    // measured above.
    EXPECT_EQ(inkOutside(label->getWorldBoundingBox(), 0.5f), 0);
}

// Clip and picture are squares of the same size, 20..80 on the scene, so the four corners are the
// one place where the clip makes a difference.
TEST_F(RenderTest, RoundedClipCutsTheCornersAway) {
    // A 60 x 60 picture centred in a clip whose stencil rounds its corners
    // with radius 12 (the way the app masks its pictures).
    Sprite* picture = solidAt(60, 60, kWhite, 0, 0);
    // The outline is given around (0, 0) and moves with the clip's position. Its lower left arc
    // passes through (-26, -26), so scene point (21, 21), which is (-29, -29) here, lies outside
    // it.
    ClippingNode* clip =
        ClippingNode::create(polygonNode(roundedOutline(Vec2(-30, -30), Vec2(30, 30), 12, 4)));
    clip->addChild(picture, 1);
    clip->setPosition(50, 50);
    scene()->addChild(clip);
    // It also lies outside the clip's 20..80, so it would vanish if the stencil test were left on
    // after the clip's children.
    Sprite* after = solidAt(10, 10, kGreen, 92, 92);  // drawn after the clip: not clipped
    scene()->addChild(after, 2);
    draw();

    expectPixels({
        {50, 50, kWhite},
        {21, 50, kWhite},  // left edge, mid-height
        {50, 79, kWhite},  // top edge
    });
    // One point in from each corner of the square: white if the clip did nothing, black when its
    // corners are rounded.
    for (Vec2 corner : {Vec2(21, 21), Vec2(79, 21), Vec2(21, 79), Vec2(79, 79)})
        EXPECT_COLOUR(pixel(corner.x, corner.y), kBlack) << corner.x << ", " << corner.y;
    EXPECT_COLOUR(pixel(92, 92), kGreen);
}

// Three clips stand apart on one scene, so a stencil value left over from one would also show up
// in the next.
TEST_F(RenderTest, InvertedAndNestedClipsAndPictureStencils) {
    // Inverted: the child shows everywhere but the square.
    ClippingNode* inverted = ClippingNode::create(squareNode(0, 0, 20, 20));
    inverted->setInverted(true);
    // On the scene the square is 10..30 x 60..80 and its child 10..50 x 60..90, so the child shows
    // to the right of the square and above it.
    inverted->setPosition(10, 60);
    Sprite* wide = solidSprite(40, 30, kRed);  // 0..40 x 0..30 in the clip
    wide->setAnchorPoint(Vec2(0, 0));
    inverted->addChild(wide);
    scene()->addChild(inverted);

    // Nested: 0..30 inside 20..50 leaves 20..30 (in x and y).
    ClippingNode* outer = ClippingNode::create(squareNode(0, 0, 30, 30));
    // On the scene the outer square is 50..80 x 5..35 and the inner one 70..100 x 25..55. They
    // share 70..80 x 25..35, where green must show.
    outer->setPosition(50, 5);
    ClippingNode* inner = ClippingNode::create(squareNode(20, 20, 50, 50));
    // Large enough to fill the inner square entirely, so where green is missing it was cut by a
    // clip and not by the picture's own edge.
    Sprite* fill = solidSprite(50, 50, kGreen);
    fill->setAnchorPoint(Vec2(0, 0));
    inner->addChild(fill);
    outer->addChild(inner);
    Sprite* outerOnly = solidSprite(30, 10, kBlue);  // in the outer clip only
    outerOnly->setAnchorPoint(Vec2(0, 0));
    // Order -1 draws it before the nested clip, under the outer stencil alone. It covers 50..80 x
    // 5..15 of the scene.
    outer->addChild(outerOnly, -1);
    scene()->addChild(outer);

    // A picture stencil: only its opaque left half lets the child through.
    ClippingNode* byPicture = ClippingNode::create(
        Sprite::createWithTexture(solidTexture(20, 10, kWhite, Color4B(0, 0, 0, 0), true)));
    // The stencil's right half has alpha 0, which fails a threshold of 0.5, so that half of the
    // quad must not count as part of the shape.
    byPicture->setAlphaThreshold(0.5f);
    byPicture->setPosition(20, 20);
    Sprite* under = solidSprite(20, 10, kBlue);
    byPicture->addChild(under);
    scene()->addChild(byPicture);
    draw();

    expectPixels({
        {20, 70, kBlack},  // inside the inverted square
        {40, 70, kRed},
        {20, 85, kRed},
    });

    // One check for each region: both clips, the inner alone, the outer alone, and the outer with
    // a child of its own.
    expectPixels({
        {75, 30, kGreen},  // 25, 25 in the outer clip
        {90, 40, kBlack},  // inner only
        {60, 30, kBlack},  // outer only, no child there
        {60, 10, kBlue},   // outer's own child
    });

    // The stencil picture spans 10..30 and is opaque up to 20. The blue child spans the same
    // width, so x 14 shows it and x 26 does not.
    EXPECT_COLOUR(pixel(14, 20), kBlue);
    EXPECT_COLOUR(pixel(26, 20), kBlack);
}

// No stencil counts as an empty shape: nothing lies inside it, and everything lies outside it,
// which is the part an inverted clip lets through.
TEST_F(RenderTest, AClipWithoutStencilShowsNothingUnlessInverted) {
    ClippingNode* plain = ClippingNode::create();
    plain->addChild(solidAt(20, 20, kRed, 25, 50));
    scene()->addChild(plain);
    ClippingNode* inverted = ClippingNode::create();
    inverted->setInverted(true);
    inverted->addChild(solidAt(20, 20, kRed, 75, 50));
    scene()->addChild(inverted);
    draw();
    EXPECT_COLOUR(pixel(25, 50), kBlack);
    EXPECT_COLOUR(pixel(75, 50), kRed);
}

// Every piece of content is larger than its view, so pixels just past a view's edge tell whether
// the view cuts it.
TEST_F(RenderTest, ScrollViewContentOutsideItsViewIsNotDrawn) {
    Layer* strip = Layer::create();
    strip->setContentSize(Size(200, 30));
    Sprite* band = solidSprite(200, 30, kRed);
    band->setAnchorPoint(Vec2(0, 0));
    strip->addChild(band);
    ScrollView* view = ScrollView::create(Size(40, 30), strip);
    // The view shows 10..50 x 60..90. The band runs on to x 210, so (60, 75) is black because of
    // the view and not for lack of content.
    view->setPosition(10, 60);
    scene()->addChild(view);

    // A view inside a view: only where both views overlap.
    Layer* content = Layer::create();
    content->setContentSize(Size(100, 20));
    Sprite* green = solidSprite(100, 20, kGreen);
    green->setAnchorPoint(Vec2(0, 0));
    content->addChild(green);
    ScrollView* inner = ScrollView::create(Size(40, 20), content);
    // The overlap is 30..50: x 45 is green, x 55 lies in the inner view but past the outer one,
    // and x 20 in the outer view but before the inner one.
    inner->setPosition(30, 0);  // 30..70 inside an outer view of 0..50
    Layer* outerContent = Layer::create();
    outerContent->setContentSize(Size(50, 20));
    outerContent->addChild(inner);
    ScrollView* outer = ScrollView::create(Size(50, 20), outerContent);
    outer->setPosition(0, 10);
    scene()->addChild(outer);
    Sprite* after = solidAt(10, 10, kBlue, 90, 50);  // after both views: unclipped
    scene()->addChild(after);
    draw();

    expectPixels({
        {30, 75, kRed},
        {60, 75, kBlack},
        {30, 95, kBlack},
        {45, 20, kGreen},
        {55, 20, kBlack},
        {20, 20, kBlack},
        {90, 50, kBlue},
    });

    // Scrolled 100 points left, the band still shows only inside the view.
    view->setContentOffset(Vec2(-100, 0));
    draw();
    EXPECT_COLOUR(pixel(30, 75), kRed);
    EXPECT_COLOUR(pixel(60, 75), kBlack);
}

// Three shapes far enough apart not to touch: a concave fill, a fill with a border of another
// colour, and a half transparent one.
TEST_F(RenderTest, DrawNodePolygonsFillConcaveShapesAndBorders) {
    // An L: the notch at the top right stays empty.
    DrawNode* l =
        polygonNode({Vec2(10, 10), Vec2(50, 10), Vec2(50, 20), Vec2(20, 20), Vec2(20, 50), Vec2(10, 50)},
                    Color4F(0, 1, 0, 1));
    scene()->addChild(l);
    DrawNode* framed = DrawNode::create();
    const Vec2 sq[4] = {Vec2(60, 60), Vec2(90, 60), Vec2(90, 90), Vec2(60, 90)};
    // The edge lies at y 60. Red is expected at 61, inside it, and at 58.5, outside it, since the
    // border is centred on the edge.
    framed->drawPolygon(sq, 4, Color4F(0, 0, 1, 1), 4, Color4F(1, 0, 0, 1));
    scene()->addChild(framed);
    DrawNode* seeThrough = DrawNode::create();
    seeThrough->drawSolidRect(Vec2(60, 10), Vec2(90, 40), Color4F(1, 1, 1, 0.5f));
    scene()->addChild(seeThrough);
    draw();

    expectPixels({
        {15, 45, kGreen},
        {45, 15, kGreen},
        {35, 35, kBlack},
        {75, 75, kBlue},
        {75, 61, kRed},
        {75, 58.5f, kRed},  // half the border lies outside
    });
    // White at half opacity over black comes to about 128 in each channel.
    EXPECT_COLOUR_NEAR(pixel(75, 25), Color4B(128, 128, 128, 255), 2);
}

// The panel's exact colours are left open: the inside must be a light grey, and the border darker
// than it but still clear of the black background.
TEST_F(RenderTest, WebViewIsALightPanelWithABorder) {
    WebView* web = WebView::create();
    web->setContentSize(Size(40, 40));
    web->setPosition(30, 30);
    scene()->addChild(web);
    draw();
    const Color4B inside = pixel(50, 50);
    EXPECT_GT(inside.r, 200);
    EXPECT_EQ(inside.r, inside.g);
    EXPECT_EQ(inside.g, inside.b);
    // The panel's left edge is at x 30, so 30.2 falls on its first column of pixels, which is the
    // border.
    const Color4B edge = pixel(30.2f, 50);
    EXPECT_LT(edge.r, inside.r);
    EXPECT_GT(edge.r, 60);
    EXPECT_COLOUR(pixel(20, 50), kBlack);

    web->setVisible(false);
    draw();
    EXPECT_COLOUR(pixel(50, 50), kBlack);
}

// Steps the director through a one second fade and looks at the screen twice: while the old scene
// darkens, and after the new one has taken over.
TEST_F(RenderTest, FadingReplaceDrawsABlackVeil) {
    Sprite* white = solidSprite(100, 100, kWhite);
    white->setAnchorPoint(Vec2(0, 0));
    scene()->addChild(white);
    draw();
    EXPECT_COLOUR(pixel(50, 50), kWhite);

    Scene* next = Scene::create();
    Sprite* red = solidSprite(100, 100, kRed);
    red->setAnchorPoint(Vec2(0, 0));
    next->addChild(red);
    director()->replaceScene(next, 1.f);
    for (int i = 0; i < 14; ++i) director()->step(1.0 / 60.0);
    draw();  // 0.25 s in: the old scene, half veiled
    // The expected colour is worked out from the director's own opacity, so the test does not
    // depend on the fade's curve: white under a black veil of opacity v leaves 255 - v.
    const int veil = director()->getFadeOverlayOpacity();
    // Without a lower limit, a fade that had not begun would pass: veil 0 over plain white.
    EXPECT_GT(veil, 60);
    EXPECT_COLOUR_NEAR(pixel(50, 50),
                       Color4B(uint8_t(255 - veil), uint8_t(255 - veil), uint8_t(255 - veil), 255), 2)
        << "veil " << veil;
    // With the 14 steps before, 74 steps make 1.23 s, past the end of the one second fade, so no
    // veil may be left over the red.
    for (int i = 0; i < 60; ++i) director()->step(1.0 / 60.0);
    draw();
    EXPECT_COLOUR(pixel(50, 50), kRed);
}

// Counts draw calls and uploads from the frame's statistics. Pixels alone could not show a lost
// batch, as the picture comes out the same, just slower.
TEST_F(RenderTest, QuadsAreBatchedByTextureAndUploadedOnce) {
    // Held here: the second picture has no sprite until the second frame.
    RefPtr<Texture2D> one(solidTexture(4, 4, kRed));
    RefPtr<Texture2D> two(solidTexture(4, 4, kGreen));
    for (int i = 0; i < 10; ++i) {
        Sprite* s = Sprite::createWithTexture(one.get());
        s->setPosition(float(5 + i * 9), 20);
        scene()->addChild(s);
    }
    draw();
    // Ten quads with one texture in a row go out in one call, and the texture they share is sent
    // once.
    EXPECT_EQ(renderer().getLastFrameStats().drawCalls, 1u);
    EXPECT_EQ(renderer().getLastFrameStats().quads, 10u);
    EXPECT_EQ(renderer().getLastFrameStats().uploads, 1u);
    // The same scene again: the texture is already on the GPU.
    draw();
    EXPECT_EQ(renderer().getLastFrameStats().uploads, 0u);

    // Alternating pictures in draw order cannot share a batch.
    for (int i = 0; i < 10; ++i) {
        // Even numbers take the second picture, so the row starts with a change of texture after
        // the ten red quads. One call for those and one for each of the ten new ones makes 11.
        Sprite* s = Sprite::createWithTexture(i % 2 ? one.get() : two.get());
        s->setPosition(float(5 + i * 9), 60);
        scene()->addChild(s);
    }
    draw();
    EXPECT_EQ(renderer().getLastFrameStats().drawCalls, 11u);
    EXPECT_COLOUR(pixel(5, 60), kGreen);
    EXPECT_COLOUR(pixel(14, 60), kRed);
}

// The count of uploads at the end tells the cases apart: 0 means green was not freed, 2 means red
// was freed as well although in use, and 1 is right.
TEST_F(RenderTest, UploadsUnusedForSecondsAreFreedAndComeBackWhenShown) {
    Sprite* red = solidAt(20, 20, kRed, 20, 20);
    scene()->addChild(red);
    Sprite* green = solidAt(20, 20, kGreen, 70, 20);
    scene()->addChild(green);
    draw();
    EXPECT_EQ(renderer().getLastFrameStats().uploads, 2u);
    green->setVisible(false);
    // 400 steps of a sixtieth make about 6.7 seconds of the director's time, long enough for the
    // hidden picture's texture to be dropped.
    for (int i = 0; i < 400; ++i) director()->step(1.0 / 60.0);
    // Freed meanwhile: the green picture is uploaded again, the red one,
    // drawn all along, is not.
    green->setVisible(true);
    draw();
    EXPECT_EQ(renderer().getLastFrameStats().uploads, 1u);
    EXPECT_COLOUR(pixel(70, 20), kGreen);
    EXPECT_COLOUR(pixel(20, 20), kRed);
}

// Writes a frame, loads it through the engine's own decoder and compares every byte, then tries
// two writes that must fail with a log line.
TEST_F(RenderTest, FramesReadBackAsPngFiles) {
    Sprite* red = solidSprite(50, 100, kRed);
    red->setAnchorPoint(Vec2(0, 0));
    scene()->addChild(red);
    draw();
    TempDir dir;
    const std::string path = dir.file("frame.png");
    ASSERT_TRUE(writePng(path, frame(), kFrameW, kFrameH));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> bytes;
    // The byte is kept as an int until it has been compared with EOF: in a narrower signed type a
    // 0xFF byte would look like the end of the file.
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
    std::fclose(f);
    Texture2D* back = Texture2D::createWithData(bytes, path);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->getPixelsWide(), kFrameW);
    ASSERT_EQ(back->getPixelsHigh(), kFrameH);
    // PNG loses nothing, so the pixels must match exactly. This also proves the row order, since a
    // picture written upside down would differ if its rows did.
    EXPECT_EQ(back->getPixels(), frame());
    EXPECT_EQ(frame()[0], 255);                                   // top-left: red
    EXPECT_EQ(frame()[static_cast<size_t>(kFrameW - 1) * 4], 0);  // top-right: background
    EXPECT_FALSE(std::ifstream(path + ".tmp").good());            // no temporary left behind

    LogCapture log;
    // The folder does not exist, so the file cannot be opened; the call must return false and log
    // it.
    EXPECT_FALSE(writePng(dir.file("missing/folder/frame.png"), frame(), kFrameW, kFrameH));
    EXPECT_EQ(log.countContaining("PNG: cannot write"), 1u);
    // Ten bytes are far fewer than width * height * 4, so the buffer is refused. The count of 2
    // includes the line from the call before, one line for each failure.
    EXPECT_FALSE(writePng(dir.file("short.png"), std::vector<uint8_t>(10), kFrameW, kFrameH));
    EXPECT_EQ(log.countContaining("PNG: "), 2u);
}

// Puts the lower left corner at (x, y), so a case reads as spans: 20 x 20 placed at (30, 30)
// covers 30..50 both ways. It returns the sprite so that it can be added in the same expression.
Sprite* placed(Sprite* s, float x, float y) {
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(x, y);
    return s;
}

// A picture of one colour whose texels within `corner` of each corner and
// within the given distances of its sides are see-through, as covers with
// rounded corners.
struct ClearSides {
    // In texels and in this order when written in braces: ClearSides{0, 9, 0, 0} clears the 9
    // lowest rows.
    int left = 0, bottom = 0, right = 0, top = 0;
};
Texture2D* edgedTexture(int w, int h, Color4B c, int corner, ClearSides sides = {}) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // With corner 0 neither x test can hold, so the picture keeps square corners.
            const bool inCorner = (x < corner || x >= w - corner) && (y < corner || y >= h - corner);
            // Row 0 is the top of the picture, so `top` is compared with small y and `bottom` with
            // large.
            const bool clear =
                inCorner || x < sides.left || x >= w - sides.right || y < sides.top || y >= h - sides.bottom;
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = clear ? 0 : c.r, p[1] = clear ? 0 : c.g, p[2] = clear ? 0 : c.b, p[3] = clear ? 0 : c.a;
        }
    return Texture2D::createWithPixels(std::move(px), w, h, "test-edged");
}

// A picture whose every texel differs from its neighbours, so that a quad
// drawn in parts with other texture coordinates would show it.
Texture2D* patternTexture(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            // The sums wrap at 256, which is harmless because neighbours still differ. Alpha is
            // 255 throughout, so the pattern counts as opaque.
            p[0] = uint8_t(x * 37 + y * 11), p[1] = uint8_t(x * 5 + y * 53), p[2] = uint8_t(x * y),
            p[3] = 255;
        }
    return Texture2D::createWithPixels(std::move(px), w, h, "test-pattern");
}

// A see-through picture with a ribbon of colour across its top-left corner
// (`alpha` there, none elsewhere), as a badge.
Texture2D* ribbonTexture(int size, uint8_t alpha) {
    std::vector<uint8_t> px(size_t(size) * size_t(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // For size 64 the ink is where x + y lies in 33..47: row 0 has it at x 33..47, row 40
            // at x 0..7, and from row 48 down there is none.
            const bool inked =
                std::abs(x + y - size * 5 / 8) < size / 8 && x < size * 3 / 4 && y < size * 3 / 4;
            uint8_t* p = &px[(size_t(y) * size_t(size) + size_t(x)) * 4];
            // Texels without ink keep a colour under alpha 0, unlike those of edgedTexture, so
            // drawing them with the wrong blending would show.
            p[0] = 200, p[1] = uint8_t(x * 3), p[2] = uint8_t(y * 3), p[3] = inked ? alpha : 0;
        }
    return Texture2D::createWithPixels(std::move(px), size, size, "test-ribbon");
}

// A scene and what the renderer should report for it with culling on: quads left out, whether the
// background became the clear colour, and quads drawn in parts. `cut` counts quads and not their
// parts.
struct CullCase {
    const char* name;
    std::function<void(Scene*)> build;
    unsigned culled;
    bool cleared;
    unsigned cut = 0;
};

// A picture see-through on one side, scaled a little, over a pattern: drawn
// around its opaque part. Placed at `y` so that a pixel's centre samples
// the last opaque row and the first see-through one together.
CullCase sideCase(const char* name, ClearSides sides, float y = 13) {
    // With 9 clear rows at the bottom and y 13, the opaque part starts at 13 + 9 * 1.13 = 23.17.
    // The pixel centre at 23.5 is inside it, yet lies 9.29 texels up, between the centres of a
    // clear row (8.5) and an opaque one (9.5). The pattern must still be drawn there, or that
    // pixel loses what shines through.
    return {name,
            [sides, y](Scene* s) {
                s->addChild(placed(Sprite::createWithTexture(patternTexture(29, 23)), 10, 10));
                s->getChildren().back()->setScale(2.7f, 3.1f);
                Sprite* c = placed(Sprite::createWithTexture(edgedTexture(64, 64, kBlue, 0, sides)), 11, y);
                c->setScale(1.07f, 1.13f);
                s->addChild(c);
            },
            0, false, 1};
}

// Each case is drawn twice, with culling off and then on, and the two frames must match byte for
// byte. The counts then make sure that the match is not due to nothing having been left out.
TEST_F(RenderTest, WhatCannotBeSeenIsLeftOutAndThePixelsStayTheSame) {
    const Color4B clearBlue(0, 0, 200, 128);
    const std::vector<CullCase> cases = {
        {"an opaque picture over a smaller one",
         [](Scene* s) {
             // Red covers 30..50 and blue 20..80, so red is hidden completely and its quad can go.
             s->addChild(placed(solidSprite(20, 20, kRed), 30, 30));
             s->addChild(placed(solidSprite(60, 60, kBlue), 20, 20));
         },
         1, false},
        {"a label under an opaque picture",
         [](Scene* s) {
             Label* l = Label::createWithTTF("Hidden", kFont, 12);
             l->setPosition(50, 50);
             s->addChild(l);
             s->addChild(placed(solidSprite(90, 90, kGreen), 5, 5));
         },
         1, false},
        {"lines of text over a pattern: drawn where they have ink",
         [](Scene* s) {
             s->addChild(placed(Sprite::createWithTexture(patternTexture(31, 37)), 0, 0));
             s->getChildren().back()->setScale(3.3f, 2.8f);
             Label* l = Label::createWithTTF("Ink\n\n\nand gaps", kFont, 13);
             l->setLineHeight(15.3f);
             l->setPosition(51.3f, 47.6f);
             l->setScale(1.13f, 1.21f);
             s->addChild(l);
         },
         0, false, 1},
        {"a cover half see-through",
         [](Scene* s) {
             // The same places as in the first case, but at opacity 200 the cover lets red shine
             // through, so red must stay.
             s->addChild(placed(solidSprite(20, 20, kRed), 30, 30));
             Sprite* c = placed(solidSprite(60, 60, kBlue), 20, 20);
             c->setOpacity(200);
             s->addChild(c);
         },
         0, false},
        {"a cover whose picture has a see-through texel",
         [](Scene* s) {
             s->addChild(placed(solidSprite(20, 20, kRed), 45, 30));
             s->addChild(
                 placed(Sprite::createWithTexture(solidTexture(60, 60, kBlue, Color4B(0, 0, 255, 100), true)),
                        20, 20));
         },
         0, false},
        {"a turned cover",
         [](Scene* s) {
             // The turned square does hide the small one, yet the renderer is expected to keep it:
             // a rotated quad is not used as a cover.
             s->addChild(placed(solidSprite(10, 10, kRed), 45, 45));
             Sprite* c = solidSprite(60, 60, kBlue);
             c->setPosition(50, 50);
             c->setRotation(30);
             s->addChild(c);
         },
         0, false},
        {"a cover over a corner of it: drawn in the two parts beside the cover",
         [](Scene* s) {
             // Red is 10..30 and the cover starts at 20, which hides a quarter of red and leaves
             // an L. The L is drawn as two rectangles but counts as one cut quad.
             s->addChild(placed(solidSprite(20, 20, kRed), 10, 10));
             s->addChild(placed(solidSprite(60, 60, kBlue), 20, 20));
         },
         0, false, 1},
        {"two covers side by side over it, neither alone",
         [](Scene* s) {
             // Red spans 30..50, blue ends at 35 and green begins there, so the two must be joined
             // before red is known to be hidden.
             s->addChild(placed(solidSprite(20, 20, kRed), 30, 30));
             s->addChild(placed(solidSprite(15, 60, kBlue), 20, 20));
             s->addChild(placed(solidSprite(40, 60, kGreen), 35, 20));
         },
         1, false},
        {"a pattern under a bar and a picture that touch, and a third apart",
         [](Scene* s) {
             // The bar covers y 80..92 and the green picture 50..80, so they meet exactly at 80
             // and leave no gap. The red one at 10..30 stays a separate hole in the pattern.
             s->addChild(placed(Sprite::createWithTexture(patternTexture(37, 41)), 5, 5));
             s->getChildren().back()->setScale(2.3f, 2.2f);
             s->addChild(placed(solidSprite(85, 12, kBlue), 5, 80));
             s->addChild(placed(solidSprite(85, 30, kGreen), 5, 50));
             s->addChild(placed(solidSprite(30, 20, kRed), 40, 10));
         },
         0, false, 1},
        {"a cover inside a clip",
         [](Scene* s) {
             // Red, 30..50, lies under blue and inside the clip's square, and still has to be
             // drawn: what a stencil clips is not used as a cover.
             s->addChild(placed(solidSprite(20, 20, kRed), 30, 30));
             ClippingNode* clip = ClippingNode::create(squareNode(0, 0, 50, 100));
             clip->addChild(placed(solidSprite(60, 60, kBlue), 20, 20));
             s->addChild(clip);
         },
         0, false},
        {"a cover in a scroll view covers only its view",
         [](Scene* s) {
             // The view shows x 50..70. Red spans 30..70 and keeps its left half, so it is cut;
             // green spans 52..62 and is hidden completely.
             s->addChild(placed(solidSprite(40, 40, kRed), 30, 30));    // wider than the view
             s->addChild(placed(solidSprite(10, 10, kGreen), 52, 40));  // inside it
             Node* content = Node::create();
             content->setContentSize(Size(100, 100));
             content->addChild(placed(solidSprite(100, 100, kBlue), 0, 0));
             ScrollView* view = ScrollView::create(Size(20, 100), content);
             view->setPosition(50, 0);
             s->addChild(view);
         },
         1, false, 1},
        {"pictures outside the frame or their scroll view",
         [](Scene* s) {
             // Culled are the two reds beyond the right and lower edges of the frame and the one
             // at 150 in the content, past the view's width of 50. Green at 0 stays.
             s->addChild(placed(solidSprite(20, 20, kRed), 120, 30));
             s->addChild(placed(solidSprite(20, 20, kRed), 30, -25));
             Node* content = Node::create();
             content->setContentSize(Size(200, 20));
             content->addChild(placed(solidSprite(20, 20, kGreen), 0, 0));
             content->addChild(placed(solidSprite(20, 20, kRed), 150, 0));
             ScrollView* view = ScrollView::create(Size(50, 20), content);
             view->setPosition(10, 10);
             s->addChild(view);
         },
         3, false},
        {"a full-screen background of one colour is the clear",
         [](Scene* s) {
             // The background is not counted as culled, since its colour does reach the screen:
             // the frame is cleared to it instead of drawing the quad.
             s->addChild(placed(solidSprite(100, 100, Color4B(250, 250, 240, 255)), 0, 0));
             s->addChild(placed(solidSprite(20, 20, kRed), 30, 30));
         },
         0, true},
        {"a page of one colour over a home is the clear",
         [](Scene* s) {
             // Green is hidden by the white page and the first red is off the frame, which makes
             // two. The page itself becomes the clear and the last red is drawn on it.
             s->addChild(placed(solidSprite(100, 100, kGreen), 0, 0));
             s->addChild(placed(solidSprite(40, 40, kRed), 120, 0));  // off the frame, still planned
             s->addChild(placed(solidSprite(100, 100, kWhite), 0, 0));
             s->addChild(placed(solidSprite(20, 20, kRed), 30, 30));
         },
         2, true},
        {"what is partly off the frame, under a page",
         [](Scene* s) {
             // Both stick out of the frame, beyond the page's edges. The part on the frame is all
             // that needs covering, so both go.
             s->addChild(placed(solidSprite(20, 40, kRed), 30, -20));
             s->addChild(placed(solidSprite(20, 20, kRed), 90, 50));
             s->addChild(placed(solidSprite(100, 100, kWhite), 0, 0));
         },
         2, true},
        {"a full-screen background of two colours is drawn",
         [](Scene* s) {
             s->addChild(
                 placed(Sprite::createWithTexture(solidTexture(100, 100, kWhite, kGreen, true)), 0, 0));
         },
         0, false},
        {"a picture with see-through corners over a larger one is drawn around its core",
         [](Scene* s) {
             s->addChild(placed(Sprite::createWithTexture(patternTexture(23, 29)), 10, 10));
             s->getChildren().back()->setScale(3.f, 2.8f);
             s->addChild(placed(Sprite::createWithTexture(edgedTexture(66, 66, kBlue, 3)), 12, 12));
         },
         0, false, 1},
        {"a flipped picture whose opaque part is on its right",
         [](Scene* s) {
             // Unflipped, the clear columns are on the left; flipped, they are on the right, at x
             // 72..82. Taking the opaque part from the unflipped picture would leave a hole in the
             // pattern there.
             s->addChild(placed(Sprite::createWithTexture(patternTexture(31, 17)), 10, 10));
             s->getChildren().back()->setScale(2.5f, 4.5f);
             Sprite* c = placed(
                 Sprite::createWithTexture(edgedTexture(70, 70, kBlue, 0, ClearSides{10, 0, 0, 0})), 12, 12);
             c->setFlippedX(true);
             s->addChild(c);
         },
         0, false, 1},
        // Filtering reaches past the opaque part on the side where it ends
        // inside the picture, not where it ends on the picture's edge.
        sideCase("a picture whose opaque part is its top", ClearSides{0, 9, 0, 0}),
        sideCase("a picture whose opaque part is its bottom", ClearSides{0, 0, 0, 9}, 13.5f),
        sideCase("a picture whose opaque part is its left", ClearSides{0, 0, 9, 0}),
        {"a picture with see-through corners over a corner of another",
         [](Scene* s) {
             // The two overlap by 5 x 10 points only, part of it the cover's clear corner. The
             // pattern is expected to be drawn whole.
             s->addChild(placed(Sprite::createWithTexture(patternTexture(23, 29)), 75, 70));
             s->addChild(placed(Sprite::createWithTexture(edgedTexture(60, 60, kBlue, 4)), 20, 20));
         },
         0, false, 0},
        // Its bands of rows meet on a pixel's centre (y 10.5 + 48 rows * 1.5),
        // so that a row drawn by both would blend twice.
        {"a ribbon across a see-through picture's corner, over a pattern: drawn in bands where it shows",
         [](Scene* s) {
             s->addChild(placed(Sprite::createWithTexture(patternTexture(31, 37)), 0, 0));
             s->getChildren().back()->setScale(3.3f, 2.8f);
             Sprite* badge = placed(Sprite::createWithTexture(ribbonTexture(64, 180)), 3.3f, 10.5f);
             badge->setScale(1.5f);
             s->addChild(badge);
         },
         0, false, 1},
        {"the same flipped, half faded",
         [](Scene* s) {
             s->addChild(placed(Sprite::createWithTexture(patternTexture(31, 37)), 0, 0));
             s->getChildren().back()->setScale(3.3f, 2.8f);
             Sprite* badge = placed(Sprite::createWithTexture(ribbonTexture(64, 255)), 7.1f, 3.6f);
             badge->setScale(1.37f, 1.42f);
             badge->setFlippedX(true);
             badge->setOpacity(128);
             s->addChild(badge);
         },
         0, false, 1},
        {"a picture with no alpha anywhere",
         [](Scene* s) {
             // Nothing lies over the ribbon picture, but with alpha 0 everywhere it adds nothing
             // to the frame and is left out all the same.
             s->addChild(placed(Sprite::createWithTexture(patternTexture(31, 37)), 0, 0));
             s->getChildren().back()->setScale(3.3f, 2.8f);
             s->addChild(placed(Sprite::createWithTexture(ribbonTexture(64, 0)), 20, 20));
         },
         1, false},
        {"a tinted full-screen background is drawn but covers",
         [](Scene* s) {
             // The tint keeps the background from becoming the clear, but it is still opaque, so
             // red beneath it goes.
             s->addChild(placed(solidSprite(20, 20, kRed), 30, 30));
             Sprite* c = placed(solidSprite(100, 100, kWhite), 0, 0);
             c->setColor(Color3B(200, 100, 50));
             s->addChild(c);
         },
         1, false},
    };
    // A clear colour other than black makes a gap visible: where culling wrongly drops something,
    // blue shines through.
    renderer().setClearColor(Color4F(clearBlue.r / 255.f, clearBlue.g / 255.f, clearBlue.b / 255.f, 1.f));
    for (const CullCase& c : cases) {
        // The scene is shared by all cases, so what the case before built has to go first.
        scene()->removeAllChildren();
        c.build(scene());
        renderer().setCulling(false);
        draw();
        // A copy, because the next draw replaces the frame it came from.
        const std::vector<uint8_t> everything = frame();
        EXPECT_EQ(renderer().getLastFrameStats().culled, 0u) << c.name;
        renderer().setCulling(true);
        draw();
        EXPECT_TRUE(frame() == everything) << c.name << ": the pixels changed";
        EXPECT_EQ(renderer().getLastFrameStats().culled, c.culled) << c.name;
        EXPECT_EQ(renderer().getLastFrameStats().clearedBackground, c.cleared) << c.name;
        EXPECT_EQ(renderer().getLastFrameStats().cut, c.cut) << c.name;
    }
    // The colour stays set in the renderer, so it goes back to black.
    renderer().setClearColor(Color4F(0, 0, 0, 1));
}

// Works in both directions: a change that shows must be drawn, and one that does not must be
// skipped. After each, the target is compared with a full drawing, so a wrongly skipped frame is
// caught even if the table below were wrong.
TEST_F(RenderTest, AFrameIsRedrawnOnlyWhenItsPixelsWouldChange) {
    Sprite* hidden = placed(solidSprite(20, 20, kRed), 30, 30);
    scene()->addChild(hidden);
    Sprite* page = placed(solidSprite(60, 60, kBlue), 20, 20);
    scene()->addChild(page);
    Label* text = Label::createWithTTF("Page", kFont, 12);
    text->setPosition(50, 90);
    scene()->addChild(text);
    Node* content = Node::create();
    content->setContentSize(Size(100, 20));
    Sprite* inView = placed(solidSprite(20, 20, kGreen), 0, 0);
    content->addChild(inView);
    ScrollView* view = ScrollView::create(Size(40, 20), content);
    view->setPosition(0, 0);
    scene()->addChild(view);
    const GLView& glView = *director()->getOpenGLView();
    // Held by a reference because no sprite uses it until its change comes up further down the
    // list.
    RefPtr<Texture2D> other(solidTexture(60, 60, kGreen));

    // Each change, and whether the frame's pixels change with it.
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"nothing", [] {}},
        {"a move under the page", [&] { hidden->setPosition(35, 35); }},
        {"a move of the page", [&] { page->setPosition(21, 20); }},
        {"the same again", [] {}},
        {"new text", [&] { text->setString("Other"); }},
        {"another picture of the same size", [&] { page->setTexture(other.get()); }},
        {"a tint", [&] { page->setColor(Color3B(200, 200, 200)); }},
        {"scrolled out of its view", [&] { inView->setPosition(60, 0); }},
        {"scrolled along out of sight", [&] { inView->setPosition(70, 0); }},
        {"hidden under nothing", [&] { page->setVisible(false); }},
        {"the clear colour", [&] { renderer().setClearColor(Color4F(0, 0, 0.5f, 1)); }},
        {"a background of one colour",
         [&] { scene()->addChild(placed(solidSprite(100, 100, kWhite), 0, 0), -1); }},
        {"another colour for it",
         [&] {
             // The background was added with order -1, which makes it the first child.
             static_cast<Sprite*>(scene()->getChildren().front())->setTexture(solidTexture(100, 100, kBlue));
         }},
        {"a tint that changes nothing",
         [&] { static_cast<Sprite*>(scene()->getChildren().front())->setColor(Color3B(255, 255, 255)); }},
    };
    // One entry for each change above, in the same order. A change added there needs its answer
    // here at the same place.
    const std::vector<bool> redraws = {false, false, true, false, true, true, true,
                                       true,  false, true, true,  true, true, false};
    ASSERT_TRUE(renderer().drawSceneIfChanged(scene(), glView)) << "the first frame";
    // The first frame uploaded its pictures: it cannot stand for the next.
    EXPECT_TRUE(renderer().drawSceneIfChanged(scene(), glView));
    // The changes build on one another: the hidden picture stays where the second one put it, and
    // the page stays invisible after its step.
    for (size_t i = 0; i < changes.size(); ++i) {
        changes[i].second();
        EXPECT_EQ(renderer().drawSceneIfChanged(scene(), glView), redraws[i]) << changes[i].first;
        std::vector<uint8_t> shown, full;
        int w = 0, h = 0;
        ASSERT_TRUE(renderer().readPixels(shown, w, h));
        // The full drawing also becomes the frame that the next change is compared with, with new
        // pictures already uploaded. That is why "the same again" can expect no drawing.
        renderer().drawScene(scene(), glView);
        ASSERT_TRUE(renderer().readPixels(full, w, h));
        EXPECT_TRUE(shown == full) << changes[i].first << ": the frame shown is not the scene's";
    }
    renderer().setClearColor(Color4F(0, 0, 0, 1));
}

}  // namespace

namespace {

// Reads what the target holds now, without drawing. It uses EXPECT because gtest's ASSERT works
// only in functions that return nothing.
std::vector<uint8_t> readBack(GLRenderer& r) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(r.readPixels(px, w, h));
    return px;
}

}  // namespace

// The scene mixes what can go wrong at the border of a repainted area: a stencil, a scroll view,
// text and a cover with clear corners, all over a pattern that shows any shift.
TEST_F(RenderTest, APartialFrameShowsThePixelsOfAWholeOne) {
    scene()->addChild(placed(Sprite::createWithTexture(patternTexture(50, 50)), 0, 0));
    scene()->getChildren().back()->setScale(2.f);
    Sprite* mover = placed(solidSprite(10, 10, kRed), 5, 5);
    scene()->addChild(mover);
    ClippingNode* clip = ClippingNode::create(polygonNode(roundedOutline(Vec2(60, 60), Vec2(90, 90), 8, 4)));
    Sprite* clipped = placed(Sprite::createWithTexture(patternTexture(20, 20)), 55, 55);
    clip->addChild(clipped);
    scene()->addChild(clip);
    Node* content = Node::create();
    content->setContentSize(Size(100, 20));
    Sprite* scrolled = placed(solidSprite(20, 20, kGreen), 0, 0);
    content->addChild(scrolled);
    ScrollView* view = ScrollView::create(Size(40, 20), content);
    view->setPosition(50, 10);
    scene()->addChild(view);
    Label* text = Label::createWithTTF("Text", kFont, 10);
    text->setPosition(25, 80);
    scene()->addChild(text);
    Sprite* top = placed(Sprite::createWithTexture(edgedTexture(20, 20, kBlue, 3)), 20, 40);
    scene()->addChild(top);
    const GLView& glView = *director()->getOpenGLView();

    // Each change, and whether the frame then paints less than the whole.
    const std::vector<std::tuple<std::string, std::function<void()>, bool>> changes = {
        {"a small move", [&] { mover->setPosition(7, 6); }, true},
        {"a move under a see-through cover", [&] { mover->setPosition(22, 42); }, true},
        {"the cover moves off it", [&] { top->setPosition(30, 40); }, true},
        {"inside a clip", [&] { clipped->setPosition(57, 58); }, true},
        {"the clip's shape", [&] { clip->setStencil(squareNode(62, 62, 88, 80)); }, true},
        {"inside a scroll view, partly out of it", [&] { scrolled->setPosition(30, 0); }, true},
        {"new text", [&] { text->setString("Other text"); }, true},
        // Past half the frame, a frame is drawn whole.
        {"two changes far apart", [&] { mover->setPosition(2, 2), clipped->setPosition(60, 60); }, false},
        {"the order of two quads", [&] { mover->setLocalZOrder(10); }, false},
        {"the background", [&] { scene()->getChildren().front()->setScale(2.1f); }, false},
    };
    ASSERT_TRUE(renderer().drawSceneIfChanged(scene(), glView));
    // The frame before uploaded the pictures and so cannot stand for the next. This one can, and
    // the first change is measured against it.
    renderer().drawSceneIfChanged(scene(), glView);
    for (const auto& [name, change, partial] : changes) {
        change();
        ASSERT_TRUE(renderer().drawSceneIfChanged(scene(), glView)) << name;
        const GLRenderer::PixelBox area = renderer().getLastFrameStats().area;
        // For the changes far apart, a box round both runs from about 2 to 80 points each way,
        // some 61 percent of the frame, and so everything is drawn.
        EXPECT_EQ(area.area() < long(kFrameW) * kFrameH, partial) << name;
        const std::vector<uint8_t> shown = readBack(renderer());
        renderer().drawScene(scene(), glView);
        EXPECT_TRUE(shown == readBack(renderer())) << name << ": the partial frame differs from the whole";
        // After the whole drawing nothing has changed, so a further call must find nothing to do.
        EXPECT_FALSE(renderer().drawSceneIfChanged(scene(), glView)) << name << ": drawn again";
    }
}

// A veil and a panel moving over a still scene: the frames under them are
// drawn from a copy of the scene as the target held it, and show what
// drawing everything shows, through changes under the copy and a context
// made again. A see-through
// badge over everything keeps the target from holding the scene alone: no
// copy is taken then.
TEST_F(RenderTest, FramesOverAStillSceneDrawnFromItsCopyShowWhatDrawingAllOfItShows) {
    // The second pass adds the badge and expects the same pixels, but no frame drawn from a copy.
    for (bool badgeOnTop : {false, true}) {
        scene()->removeAllChildren();
        Node* home = Node::create();
        scene()->addChild(home);
        home->addChild(placed(Sprite::createWithTexture(patternTexture(50, 50)), 0, 0));
        home->getChildren().back()->setScale(2.f);
        home->addChild(placed(Sprite::createWithTexture(edgedTexture(30, 30, kBlue, 4)), 10, 50));
        Label* text = Label::createWithTTF("Home", kFont, 11);
        text->setPosition(60, 80);
        home->addChild(text);
        ClippingNode* clip =
            ClippingNode::create(polygonNode(roundedOutline(Vec2(55, 20), Vec2(85, 50), 6, 3)));
        clip->addChild(placed(Sprite::createWithTexture(patternTexture(17, 13)), 50, 15));
        clip->getChildren().back()->setScale(2.f);
        home->addChild(clip);
        // The overlay starts hidden, so the target first holds the home scene alone, which is the
        // moment a copy can be taken from.
        Node* overlay = Node::create();
        overlay->setVisible(false);
        Sprite* veil = placed(solidSprite(100, 100, kBlack), 0, 0);
        overlay->addChild(veil);
        // 23 texels scaled by 1.7 are 39.1 points wide, so at x -40 the panel starts just off the
        // frame. Each move brings more of it in over the home scene.
        Sprite* panel = placed(Sprite::createWithTexture(patternTexture(23, 31)), -40, 0);
        panel->setScale(1.7f, 3.3f);
        overlay->addChild(panel);
        scene()->addChild(overlay);
        if (badgeOnTop) scene()->addChild(placed(solidSprite(12, 12, Color4B(0, 128, 0, 128)), 80, 5));
        const GLView& glView = *director()->getOpenGLView();

        struct Step {
            const char* name;
            std::function<void()> change;
            // What is expected without the badge; with it, every step expects false.
            bool fromCopy;
        };
        const std::vector<Step> steps = {
            {"the veil and the panel come", [&] { overlay->setVisible(true), veil->setOpacity(40); }, true},
            {"they move on", [&] { veil->setOpacity(90), panel->setPositionX(-30); }, true},
            {"and on", [&] { veil->setOpacity(140), panel->setPositionX(-18); }, true},
            // A phone's context goes with every GL object, the copy's too.
            {"the GL objects made again", [&] { renderer().dropGLObjects(), veil->setOpacity(160); }, false},
            {"the scene under them changes", [&] { text->setString("Moved"); }, false},
            {"they go", [&] { overlay->setVisible(false); }, false},
        };
        // What drawing everything shows after each step.
        renderer().setCulling(false);
        // The steps are played twice: first with culling off, to record what each frame should
        // look like, then from the same start through drawSceneIfChanged.
        std::vector<std::vector<uint8_t>> whole;
        for (const Step& step : steps) {
            step.change();
            renderer().drawScene(scene(), glView);
            whole.push_back(readBack(renderer()));
        }
        // Undoes what the first run changed. A new step that touches anything else must be undone
        // here too, or the second run starts from another scene than the first.
        overlay->setVisible(false), veil->setOpacity(255), panel->setPositionX(-40);
        text->setString("Home");
        renderer().setCulling(true);
        // The first frame uploads the pictures.
        renderer().drawSceneIfChanged(scene(), glView);
        renderer().drawSceneIfChanged(scene(), glView);
        for (size_t i = 0; i < steps.size(); ++i) {
            const std::string name = std::string(steps[i].name) + (badgeOnTop ? ", a badge on top" : "");
            steps[i].change();
            ASSERT_TRUE(renderer().drawSceneIfChanged(scene(), glView)) << name;
            // fromCopy is reported as an amount, and above 0 means that the copy was used.
            // Checking it matters because a renderer that drew everything would also pass the
            // pixel comparison.
            EXPECT_EQ(renderer().getLastFrameStats().fromCopy > 0, steps[i].fromCopy && !badgeOnTop) << name;
            EXPECT_TRUE(readBack(renderer()) == whole[i]) << name << ": the frame differs";
        }
    }
}

// The last argument is the age of the buffer drawn into: 1 holds the last frame, 2 the one before
// that. The older it is, the more frames' changes have to be painted again.
TEST_F(RenderTest, AnOlderBufferGetsTheDamageOfTheFramesSinceItToo) {
    Sprite* left = placed(solidSprite(10, 10, kRed), 5, 5);
    Sprite* right = placed(solidSprite(10, 10, kGreen), 30, 20);
    scene()->addChild(left);
    scene()->addChild(right);
    const GLView& glView = *director()->getOpenGLView();
    // The first frame uploads the pictures: the next one is drawn whole.
    renderer().drawScene(scene(), glView);
    renderer().drawScene(scene(), glView);
    left->setPosition(6, 5);
    ASSERT_TRUE(renderer().drawSceneIfChanged(scene(), glView, 1));
    const GLRenderer::PixelBox first = renderer().getLastFrameStats().area;
    // The left square went from 5..15 to 6..16 points, so at two pixels a point its damage is
    // about 10..32, far from half the width.
    EXPECT_LT(first.x1, kFrameW / 2);
    right->setPosition(31, 20);
    // A buffer two frames old has missed the left move as well.
    ASSERT_TRUE(renderer().drawSceneIfChanged(scene(), glView, 2));
    const GLRenderer::PixelBox both = renderer().getLastFrameStats().area;
    // The start still takes in the left square's move, though it happened a frame earlier, and the
    // end reaches further right for the new one.
    EXPECT_LE(both.x0, first.x0);
    EXPECT_GT(both.x1, first.x1);
    EXPECT_LT(both.area(), long(kFrameW) * kFrameH);
    // Unknown or older than what is remembered: everything.
    for (int age : {0, 9}) {
        // Each age needs a change of its own: without one there is nothing to draw and the call
        // returns false.
        right->setPosition(right->getPosition().x + 1, 20);
        ASSERT_TRUE(renderer().drawSceneIfChanged(scene(), glView, age));
        EXPECT_EQ(renderer().getLastFrameStats().area.area(), long(kFrameW) * kFrameH) << age;
    }
    // A target that lost what it held is drawn whole.
    renderer().forgetTarget();
    left->setPosition(7, 5);
    ASSERT_TRUE(renderer().drawSceneIfChanged(scene(), glView, 1));
    EXPECT_EQ(renderer().getLastFrameStats().area.area(), long(kFrameW) * kFrameH);
}

// A picture of one texel repeated, say a translucent veil, is drawn from that
// one texel: the pixels are those of the whole picture, which a picture with
// a single other texel (far in a corner) still shows everywhere else.
TEST_F(RenderTest, APictureOfOneTexelRepeatedDrawsAsTheWholePicture) {
    // Both veils are (10, 20, 30, 128) all over. The odd one has alpha 127 in its first texel,
    // which is enough to stop it from being taken for one repeated texel.
    auto veil = [](bool oddCorner) {
        std::vector<uint8_t> px(size_t(40) * 40 * 4);
        for (size_t i = 0; i < px.size(); i += 4) px[i] = 10, px[i + 1] = 20, px[i + 2] = 30, px[i + 3] = 128;
        if (oddCorner) px[3] = 127;
        return Texture2D::createWithPixels(std::move(px), 40, 40, "test-veil");
    };
    std::vector<std::vector<uint8_t>> frames;
    for (bool odd : {false, true}) {
        scene()->removeAllChildren();
        Sprite* under = placed(Sprite::createWithTexture(patternTexture(25, 25)), 0, 0);
        under->setScale(4.f);
        scene()->addChild(under);
        Sprite* v = placed(Sprite::createWithTexture(veil(odd)), 0, 0);
        v->setScale(2.5f);
        // An opacity on top of the picture's own alpha checks that the two are combined alike on
        // both paths.
        v->setOpacity(200);
        scene()->addChild(v);
        draw();
        frames.push_back(frame());
    }
    // The odd texel is the picture's top-left: leave out the frame's top-left
    // corner, a few pixels of it.
    int compared = 0;
    for (int row = 0; row < kFrameH; ++row)
        for (int col = 0; col < kFrameW; ++col) {
            // The odd texel is 2.5 points wide, and filtering carries it half a texel further:
            // 3.75 points, which is 7.5 pixels across and 3.75 down. 16 x 8 leaves that out with
            // room to spare.
            if (row < 8 && col < 16) continue;
            const size_t at = (size_t(row) * kFrameW + size_t(col)) * 4;
            ASSERT_TRUE(std::equal(&frames[0][at], &frames[0][at] + 4, &frames[1][at])) << col << "," << row;
            ++compared;
        }
    // Makes sure that the skipped corner stays small: 128 pixels of a 200 x 100 frame, so 19872
    // are compared where 18000 are asked for.
    EXPECT_GT(compared, kFrameW * kFrameH * 9 / 10);
}
