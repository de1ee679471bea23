// GLRenderer: walks the scene in draw order and feeds GLDrawState.
#include "engine/render/GLRenderer.h"

#include <algorithm>
#include <cmath>

#include "GLDrawState.h"
#include "Triangulate.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/WebView.h"

namespace engine {

namespace {

using detail::GLDrawState;
using detail::premultiplied;

// Web views are drawn as a plain panel: what the page area looks like while
// HTML is not rendered.
constexpr Color4F kPanelFill{0.93f, 0.93f, 0.93f, 1.f};
constexpr Color4F kPanelBorder{0.62f, 0.62f, 0.62f, 1.f};
constexpr float kPanelBorderWidth = 2.f;

class SceneWalker {
public:
    explicit SceneWalker(GLDrawState& s) : s_(s) {}

    void visit(Node* node, const AffineTransform& parent, float parentOpacity);

private:
    void visitContent(Node* node, const AffineTransform& world, float opacity);
    void visitClipping(ClippingNode* clip, const AffineTransform& world, float opacity);
    void visitStencil(Node* node, const AffineTransform& parent, float alphaDiscard);
    void drawSelf(Node* node, const AffineTransform& world, float opacity, bool stencil);
    void drawRect(const AffineTransform& world, const Rect& r, Color4B c);
    void drawPolygons(DrawNode* node, const AffineTransform& world, float opacity, bool stencil);

    GLDrawState& s_;
};

void SceneWalker::visit(Node* node, const AffineTransform& parent, float parentOpacity) {
    if (!node->isVisible()) return;
    const AffineTransform world = node->getNodeToParentTransform().concat(parent);
    const float opacity = parentOpacity * float(node->getOpacity()) / 255.f;
    if (auto* clip = dynamic_cast<ClippingNode*>(node)) {
        visitClipping(clip, world, opacity);
        return;
    }
    if (auto* scroll = dynamic_cast<ScrollView*>(node)) {
        s_.pushScissor(scroll->getViewRect());
        visitContent(node, world, opacity);
        s_.popScissor();
        return;
    }
    visitContent(node, world, opacity);
}

// Children with z < 0 first, then the node itself, then the others.
void SceneWalker::visitContent(Node* node, const AffineTransform& world, float opacity) {
    const std::vector<Node*>& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) visit(children[i], world, opacity);
    drawSelf(node, world, opacity, false);
    for (; i < children.size(); ++i) visit(children[i], world, opacity);
}

void SceneWalker::visitClipping(ClippingNode* clip, const AffineTransform& world, float opacity) {
    Node* stencil = clip->getStencil();
    if (!stencil || !stencil->isVisible()) {
        // An absent stencil covers nothing: the clip shows nothing, or
        // everything when inverted.
        if (clip->isInverted()) visitContent(clip, world, opacity);
        return;
    }
    const float t = clip->getAlphaThreshold();
    const float discard = t >= 1.f ? 0.f : t;
    s_.beginStencil(clip->isInverted());
    visitStencil(stencil, world, discard);
    s_.beginClipped();
    visitContent(clip, world, opacity);
    if (s_.endClip()) visitStencil(stencil, world, discard);
    s_.finishClip();
}

void SceneWalker::visitStencil(Node* node, const AffineTransform& parent, float alphaDiscard) {
    if (!node->isVisible()) return;
    const AffineTransform world = node->getNodeToParentTransform().concat(parent);
    s_.setAlphaDiscard(dynamic_cast<Sprite*>(node) ? alphaDiscard : -1.f);
    drawSelf(node, world, 1.f, true);
    s_.setAlphaDiscard(-1.f);
    for (Node* child : node->getChildren()) visitStencil(child, world, alphaDiscard);
}

void SceneWalker::drawRect(const AffineTransform& world, const Rect& r, Color4B c) {
    const Vec2 corners[4] = {
        world.apply(Vec2(r.getMinX(), r.getMinY())), world.apply(Vec2(r.getMaxX(), r.getMinY())),
        world.apply(Vec2(r.getMaxX(), r.getMaxY())), world.apply(Vec2(r.getMinX(), r.getMaxY()))};
    s_.quad(s_.whiteTexture(), corners, 0.5f, 0.5f, 0.5f, 0.5f, c);
}

void SceneWalker::drawSelf(Node* node, const AffineTransform& world, float opacity, bool stencil) {
    const Color4B solid(255, 255, 255, 255);
    if (auto* sprite = dynamic_cast<Sprite*>(node)) {
        GLuint tex = s_.textureFor(sprite->getTexture());
        if (!tex) return;
        const Size cs = sprite->getContentSize();
        const Vec2 corners[4] = {world.apply(Vec2(0, 0)), world.apply(Vec2(cs.width, 0)),
                                 world.apply(Vec2(cs.width, cs.height)), world.apply(Vec2(0, cs.height))};
        const Color3B& tint = sprite->getColor();
        const Color4B c =
            stencil ? solid : premultiplied(tint.r / 255.f, tint.g / 255.f, tint.b / 255.f, opacity);
        // Picture rows are top-down: v = 0 is the top edge.
        const float u0 = sprite->isFlippedX() ? 1.f : 0.f;
        s_.quad(tex, corners, u0, 1.f, 1.f - u0, 0.f, c);
        return;
    }
    if (auto* label = dynamic_cast<Label*>(node)) {
        int w = 0, h = 0;
        GLuint tex = s_.textureFor(label, w, h);
        if (!tex) return;
        // The bitmap's top row sits on the top edge of the content box.
        const float top = label->getContentSize().height;
        const Vec2 corners[4] = {world.apply(Vec2(0, top - float(h))),
                                 world.apply(Vec2(float(w), top - float(h))),
                                 world.apply(Vec2(float(w), top)), world.apply(Vec2(0, top))};
        const Color4B& tc = label->getTextColor();
        const Color4B c =
            stencil ? solid : premultiplied(tc.r / 255.f, tc.g / 255.f, tc.b / 255.f, tc.a / 255.f * opacity);
        s_.quad(tex, corners, 0.f, 1.f, 1.f, 0.f, c);
        return;
    }
    if (auto* draw = dynamic_cast<DrawNode*>(node)) {
        drawPolygons(draw, world, opacity, stencil);
        return;
    }
    if (auto* web = dynamic_cast<WebView*>(node)) {
        const Size cs = web->getContentSize();
        if (cs.width <= 0 || cs.height <= 0) return;
        const float b = std::min(kPanelBorderWidth, std::min(cs.width, cs.height) * 0.5f);
        const Color4B border =
            stencil ? solid : premultiplied(kPanelBorder.r, kPanelBorder.g, kPanelBorder.b, opacity);
        const Color4B fill =
            stencil ? solid : premultiplied(kPanelFill.r, kPanelFill.g, kPanelFill.b, opacity);
        drawRect(world, Rect(0, 0, cs.width, cs.height), border);
        drawRect(world, Rect(b, b, cs.width - 2 * b, cs.height - 2 * b), fill);
    }
}

void SceneWalker::drawPolygons(DrawNode* node, const AffineTransform& world, float opacity, bool stencil) {
    const Color4B solid(255, 255, 255, 255);
    std::vector<Vec2> points;
    for (const DrawNode::Polygon& poly : node->getPolygons()) {
        const size_t n = poly.vertices.size();
        if (n < 3) continue;
        const Color4F& f = poly.fill;
        const float fillAlpha = f.a * opacity;
        if (stencil || fillAlpha > 0.f) {
            points.clear();
            for (const Vec2& v : poly.vertices) points.push_back(world.apply(v));
            s_.triangles(points, detail::triangulate(poly.vertices),
                         stencil ? solid : premultiplied(f.r, f.g, f.b, fillAlpha));
        }
        const Color4F& bc = poly.border;
        if (poly.borderWidth <= 0.f || (!stencil && bc.a * opacity <= 0.f)) continue;
        // The border straddles the outline: half inside, half outside.
        const Color4B c = stencil ? solid : premultiplied(bc.r, bc.g, bc.b, bc.a * opacity);
        const float half = poly.borderWidth * 0.5f;
        for (size_t i = 0; i < n; ++i) {
            const Vec2& a = poly.vertices[i];
            const Vec2& b = poly.vertices[(i + 1) % n];
            const Vec2 d = b - a;
            const float len = d.length();
            if (len <= 0.f) continue;
            const Vec2 nrm(-d.y / len * half, d.x / len * half);
            const Vec2 corners[4] = {world.apply(a - nrm), world.apply(b - nrm), world.apply(b + nrm),
                                     world.apply(a + nrm)};
            s_.quad(s_.whiteTexture(), corners, 0.5f, 0.5f, 0.5f, 0.5f, c);
        }
    }
}

}  // namespace

GLRenderer::GLRenderer() : state_(std::make_unique<detail::GLDrawState>()) {}

GLRenderer::~GLRenderer() = default;

void GLRenderer::setViewportSize(int width, int height) {
    viewportW_ = width;
    viewportH_ = height;
}

void GLRenderer::drawScene(Scene* scene, const GLView& view) {
    if (!state_->init()) return;
    int w = viewportW_, h = viewportH_;
    if (w <= 0 || h <= 0) {
        w = int(std::lround(view.getFrameSize().width));
        h = int(std::lround(view.getFrameSize().height));
    }
    const Size design = view.getDesignResolutionSize();
    state_->beginFrame(w, h, design, clear_);
    if (scene) {
        SceneWalker walker(*state_);
        walker.visit(scene, AffineTransform::identity(), 1.f);
    }
    // The black veil of a fading scene replace lies over everything.
    if (uint8_t fade = Director::getInstance()->getFadeOverlayOpacity()) {
        state_->fullScreen(premultiplied(0.f, 0.f, 0.f, fade / 255.f));
    }
    state_->endFrame();
    stats_.drawCalls = state_->drawCalls;
    stats_.quads = state_->quads;
    stats_.triangles = state_->triangleCount;
    stats_.uploads = state_->uploads;
    ++framesDrawn_;
}

bool GLRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    width = vp[2];
    height = vp[3];
    if (width <= 0 || height <= 0) {
        engine::log("GL: nothing to read back (viewport %dx%d)", width, height);
        return false;
    }
    const size_t row = size_t(width) * 4;
    std::vector<uint8_t> raw(row * size_t(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        engine::log("GL: frame read-back failed (error 0x%04x)", unsigned(e));
        return false;
    }
    // GL rows are bottom-up; pictures are top-down.
    rgba.resize(raw.size());
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = &raw[row * size_t(height - 1 - y)];
        uint8_t* dst = &rgba[row * size_t(y)];
        for (size_t x = 0; x < row; x += 4) {
            dst[x] = src[x];
            dst[x + 1] = src[x + 1];
            dst[x + 2] = src[x + 2];
            dst[x + 3] = 255;
        }
    }
    return true;
}

}  // namespace engine
