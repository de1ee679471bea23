// Pictures reach the GPU without a CPU copy left behind, and only when they
// are first shown.
#include "RenderFixture.h"
#include "support/TempDir.h"

using namespace engine;
using namespace rendertest;

namespace {

class RenderDecodeTest : public RenderFixture {
protected:
    // A 20 x 20 picture written as a PNG file and shown from its bytes, its
    // bottom left corner at `at`, on the running scene.
    Sprite* addPicture(const TempDir& dir, const std::string& name, Color4B colour, Vec2 at,
                       bool visible = true) {
        dir.writePng(name, 20, 20, colour);
        Texture2D* t = Texture2D::createWithData(TempDir::encodePng(20, 20, colour), dir.file(name));
        Sprite* s = Sprite::createWithTexture(t);
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(at);
        s->setVisible(visible);
        scene()->addChild(s);
        return s;
    }
};

TEST_F(RenderDecodeTest, HiddenPicturesAreDecodedWhenFirstShownAndNoCopyIsKept) {
    TempDir dir;
    Sprite* shown = addPicture(dir, "shown.png", Color4B(255, 0, 0, 255), Vec2(0, 0));
    Sprite* also = addPicture(dir, "also.png", Color4B(0, 0, 255, 128), Vec2(40, 0));
    Sprite* hidden = addPicture(dir, "hidden.png", Color4B(0, 255, 0, 255), Vec2(70, 0), false);

    const size_t before = Texture2D::pixelDecodeCount();
    draw();
    EXPECT_EQ(Texture2D::pixelDecodeCount(), before + 2);
    EXPECT_COLOUR(pixel(10, 10), kRed);
    EXPECT_COLOUR(pixel(50, 10), Color4B(0, 0, 128, 255));  // blue at half alpha over black
    EXPECT_COLOUR(pixel(80, 10), kBlack);
    // Uploaded, and nothing kept on the CPU.
    EXPECT_FALSE(shown->getTexture()->hasPixels());
    EXPECT_FALSE(also->getTexture()->hasPixels());
    EXPECT_FALSE(hidden->getTexture()->hasPixels());

    // Drawn again: nothing decoded; shown at last: that one only.
    draw();
    EXPECT_EQ(Texture2D::pixelDecodeCount(), before + 2);
    hidden->setVisible(true);
    draw();
    EXPECT_EQ(Texture2D::pixelDecodeCount(), before + 3);
    EXPECT_COLOUR(pixel(80, 10), kGreen);
    EXPECT_COLOUR(pixel(10, 10), kRed);
}

TEST_F(RenderDecodeTest, PictureCoveredOrOffTheFrameIsNotDecodedFrameAfterFrame) {
    TempDir dir;
    Sprite* under = addPicture(dir, "under.png", Color4B(0, 255, 0, 255), Vec2(5, 5));
    under->setScale(0.5f);
    addPicture(dir, "cover.png", Color4B(255, 0, 0, 255), Vec2(0, 0));
    Sprite* away = addPicture(dir, "away.png", Color4B(0, 0, 255, 255), Vec2(300, 0));  // right of the frame
    const size_t before = Texture2D::pixelDecodeCount();
    draw();
    EXPECT_COLOUR(pixel(10, 10), kRed);
    const size_t first = Texture2D::pixelDecodeCount() - before;
    EXPECT_GE(first, 1u);
    EXPECT_LE(first, 2u);  // the covered one may be looked at once
    for (int i = 0; i < 5; ++i) {
        under->setPositionX(5.f + float(i) * 0.5f);  // something changed: a frame is drawn
        draw();
    }
    EXPECT_EQ(Texture2D::pixelDecodeCount() - before, first);
    EXPECT_FALSE(under->getTexture()->hasPixels());
    EXPECT_FALSE(away->getTexture()->hasPixels());
}

}  // namespace
