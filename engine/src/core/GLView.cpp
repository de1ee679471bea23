// GLView: frame size, exact-fit design resolution and input mapping.
#include "engine/GLView.h"

#include <new>

#include "engine/Log.h"
#include "engine/Node.h"

namespace engine {

namespace {
// Maps between frame pixels, with y running down from the top, and design points, with y running
// up from the bottom. Each axis has its own scale, so a design of another shape is stretched to
// fill the frame. Until a design size is set the frame size is used and both scales are 1. The
// context attributes are shared by the whole process and need no view.
GLContextAttrs g_attrs;
}

GLView* GLView::create(const std::string& name, const Size& frameSize) {
    GLView* v = new (std::nothrow) GLView();
    if (!v) return nullptr;
    v->name_ = name;
    v->frame_ = frameSize;
    v->autorelease();
    return v;
}

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) { g_attrs = attrs; }

GLContextAttrs GLView::getGLContextAttrs() { return g_attrs; }

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // Written as negated comparisons so that NaN is refused along with zero and negative sizes.
    if (!(width > 0.f) || !(height > 0.f)) {
        log("GLVIEW: design resolution %g x %g ignored", double(width), double(height));
        return;
    }
    if (policy != ResolutionPolicy::EXACT_FIT)
        log("GLVIEW: resolution policy %d is not supported; using exact fit", int(policy));
    design_ = Size(width, height);
    hasDesign_ = true;
    Node::markDrawnStateChanged();
}

Size GLView::getDesignResolutionSize() const { return hasDesign_ ? design_ : frame_; }

float GLView::getScaleX() const {
    Size d = getDesignResolutionSize();
    return d.width > 0.f ? frame_.width / d.width : 1.f;
}

float GLView::getScaleY() const {
    Size d = getDesignResolutionSize();
    return d.height > 0.f ? frame_.height / d.height : 1.f;
}

Vec2 GLView::windowToDesign(const Vec2& pixel) const {
    float sx = getScaleX(), sy = getScaleY();
    // A frame side of 0 gives a scale of 0, which must not be divided by.
    if (sx == 0.f || sy == 0.f) return Vec2();
    // With a 1280 x 720 frame and a 640 x 360 design both scales are 2, and pixel (200, 120)
    // becomes (100, 300).
    return Vec2(pixel.x / sx, (frame_.height - pixel.y) / sy);
}

Vec2 GLView::designToWindow(const Vec2& point) const {
    return Vec2(point.x * getScaleX(), frame_.height - point.y * getScaleY());
}

}  // namespace engine
