/*
 * Creates one GL surface and renderer for the suite, puts a new director around them for each
 * test, and turns design points into bytes of the last frame read. The lookups and ink counts work
 * on that stored frame, so draw() must run before them. Rows are stored from the top down while
 * design y grows upwards, so each access flips the row. Without a surface the suite set-up stays
 * silent and each test fails in SetUp.
 */
#include "RenderFixture.h"

#include "engine/GLView.h"
#include "engine/Ref.h"

using namespace engine;

namespace rendertest {

std::unique_ptr<Surface> RenderFixture::surface_;
std::unique_ptr<GLRenderer> RenderFixture::renderer_;

void RenderFixture::SetUpTestSuite() {
    if (surface_) return;
    surface_ = createOffscreenSurface(kFrameW, kFrameH, GLView::getGLContextAttrs());
    if (surface_) {
        renderer_ = std::make_unique<GLRenderer>();
        renderer_->setViewportSize(kFrameW, kFrameH);
    }
}

void RenderFixture::TearDownTestSuite() {
    // Deleting GL objects needs their context to be current, so the renderer goes first and the
    // surface last.
    if (surface_) surface_->makeCurrent();
    renderer_.reset();
    surface_.reset();
}

void RenderFixture::SetUp() {
    ASSERT_TRUE(surface_) << "no off-screen GL surface";
    ASSERT_TRUE(surface_->makeCurrent());
    Director::reset();
    GLView* view = GLView::create("render-test", Size(kFrameW, kFrameH));
    view->setDesignResolutionSize(kDesignW, kDesignH, ResolutionPolicy::EXACT_FIT);
    director()->setOpenGLView(view);
    director()->setRenderer(renderer_.get());
    director()->runWithScene(Scene::create());
    PoolManager::drain();
}

void RenderFixture::TearDown() {
    // The director only borrows the renderer, which outlives it for the next test, so it is taken
    // away before the reset.
    director()->setRenderer(nullptr);
    Director::reset();
    PoolManager::drain();
}

void RenderFixture::draw() {
    // The ASSERTs below leave only draw(), not the test that called it, which then goes on with
    // whatever frame is stored.
    director()->step(1.0 / 60.0);
    ASSERT_TRUE(renderer_->readPixels(frame_, width_, height_));
    ASSERT_EQ(width_, kFrameW);
    ASSERT_EQ(height_, kFrameH);
}

Color4B RenderFixture::pixel(float x, float y) const {
    // Design (25, 25) becomes pixel (50, 25), since only x is stretched. A point at 100 in either
    // direction is already outside the frame.
    int px = int(x * float(kFrameW) / kDesignW);
    int py = int(y * float(kFrameH) / kDesignH);
    if (px < 0 || py < 0 || px >= width_ || py >= height_ || frame_.empty()) {
        ADD_FAILURE() << "(" << x << ", " << y << ") is outside the frame";
        return Color4B(0, 0, 0, 0);
    }
    // For pixel (50, 25) the row is 100 - 1 - 25 = 74, and the bytes start at (74 * 200 + 50) * 4
    // = 59400.
    const uint8_t* p = &frame_[(size_t(height_ - 1 - py) * size_t(width_) + size_t(px)) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
}

void RenderFixture::expectPixels(std::initializer_list<PixelAt> expected) const {
    for (const PixelAt& p : expected)
        EXPECT_COLOUR(pixel(p.x, p.y), p.colour) << "at (" << p.x << ", " << p.y << ")";
}

namespace {
// One channel above 40 is enough to count; alpha is ignored, and anything drawn darker than that
// passes for background.
bool ink(const uint8_t* p) { return p[0] > 40 || p[1] > 40 || p[2] > 40; }
}  // namespace

int RenderFixture::inkInside(const Rect& r) const {
    int n = 0;
    for (int row = 0; row < height_; ++row)
        for (int col = 0; col < width_; ++col) {
            // Centre of the pixel in design points.
            float x = (float(col) + 0.5f) * kDesignW / float(kFrameW);
            // The bottom row, 99, has its centre at 0.5 design points, and the top row, 0, at
            // 99.5.
            float y = (float(height_ - 1 - row) + 0.5f) * kDesignH / float(kFrameH);
            if (r.containsPoint(Vec2(x, y)) && ink(&frame_[(size_t(row) * size_t(width_) + size_t(col)) * 4]))
                ++n;
        }
    return n;
}

int RenderFixture::inkOutside(const Rect& r, float margin) const {
    // Pixels between the rectangle and the grown one are counted neither here nor by inkInside(),
    // which leaves room for soft edges.
    const Rect grown(r.getMinX() - margin, r.getMinY() - margin, r.size.width + 2 * margin,
                     r.size.height + 2 * margin);
    int n = 0;
    for (int row = 0; row < height_; ++row)
        for (int col = 0; col < width_; ++col) {
            float x = (float(col) + 0.5f) * kDesignW / float(kFrameW);
            float y = (float(height_ - 1 - row) + 0.5f) * kDesignH / float(kFrameH);
            if (!grown.containsPoint(Vec2(x, y)) &&
                ink(&frame_[(size_t(row) * size_t(width_) + size_t(col)) * 4]))
                ++n;
        }
    return n;
}

}  // namespace rendertest
