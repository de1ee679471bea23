// GLRenderer: what each frame draws and where (damage, the copy of a still
// frame, the lost context); SceneWalker walks the scene, GLDrawState draws.
#include "engine/render/GLRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "GLDrawState.h"
#include "SceneWalker.h"
#include "engine/Director.h"
#include "engine/Log.h"

namespace engine {

GLRenderer::GLRenderer() : state_(std::make_unique<detail::GLDrawState>()) {}

GLRenderer::~GLRenderer() = default;

void GLRenderer::dropGLObjects() {
    state_->forgetGLObjects();
    // The record names textures of the old context, and a new context's
    // buffers hold nothing: the next frame is drawn whole.
    forgetTarget();
}

bool GLRenderer::remakeGLObjects() { return state_->init(); }

void GLRenderer::setViewportSize(int width, int height) {
    viewportW_ = width;
    viewportH_ = height;
}

void GLRenderer::drawScene(Scene* scene, const GLView& view) { draw(scene, view, false, 0); }

bool GLRenderer::drawSceneIfChanged(Scene* scene, const GLView& view, int targetAge) {
    return draw(scene, view, true, targetAge);
}

void GLRenderer::forgetTarget() {
    lastRecorded_ = false;
    lastRecord_.clear();
    lastItems_.clear();
    history_.clear();
    lastPlan_.clear();
    // The copy's texture goes at the next frame, whose context is current.
    copyPlan_.clear();
}

namespace {

bool sameColour(const Color4F& a, const Color4F& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool startsWith(const std::vector<uint32_t>& v, const std::vector<uint32_t>& prefix) {
    return !prefix.empty() && v.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), v.begin());
}

}  // namespace

size_t GLRenderer::useCopy(detail::CopyCandidates c, int w, int h, int targetAge) {
    constexpr size_t kStraddles = size_t(-1);
    size_t quads = 0;
    // The copy holds what this frame's first quads paint (the same notes,
    // over the same clear, in a frame of the same size).
    if (!copyPlan_.empty() && copyW_ == w && copyH_ == h && sameColour(copyClear_, clear_) &&
        startsWith(plan_, copyPlan_) && c.beforeCopy != kStraddles)
        quads = c.beforeCopy;
    // Something new over a busy frame that the target holds: when its first
    // quads are those of the last frame, which showed nothing after them,
    // the target is copied, and they are drawn from it for as long as they
    // stay the same (a page, a prompt or a menu moving over a still home).
    if (!quads && targetAge == 1 && lastPlanBusy_ && sameColour(lastPlanClear_, clear_) && c.common > 0 &&
        c.common < c.quadCount && lastShown_ <= c.common && c.commonEnd <= plan_.size() &&
        state_->copyTarget(w, h)) {
        copyPlan_.assign(plan_.begin(), plan_.begin() + long(c.commonEnd));
        copyClear_ = clear_;
        copyW_ = w, copyH_ = h;
        quads = c.common;
    }
    if (!quads) {
        copyPlan_.clear();
        state_->dropTargetCopy();
    }
    return quads;
}

namespace {

constexpr size_t kHistory = 4;
// A frame is worth copying for the frames drawn over it when its quads paint
// at least 1 / kBusyShare of it (a copy costs about 0.7 of a frame of one
// picture wherever it shows).
constexpr long kBusyShare = 2;
// A frame whose damage is more than 1 / kWholeBeyond of it is drawn whole.
constexpr long kWholeBeyond = 2;

GLRenderer::PixelBox unite(const GLRenderer::PixelBox& a, const GLRenderer::PixelBox& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return GLRenderer::PixelBox{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
                                std::max(a.y1, b.y1)};
}

}  // namespace

GLRenderer::PixelBox GLRenderer::damageSinceLast(const std::vector<uint32_t>& record,
                                                 const std::vector<DrawnItem>& items, int w, int h) const {
    const PixelBox all{0, 0, w - 1, h - 1};
    // The header (viewport and design size) and the clear colour (the
    // record's last words) must be the same, or everything changed.
    constexpr size_t kHeader = 4, kClear = 4;
    if (!lastRecorded_ || record.size() < kHeader + kClear || lastRecord_.size() < kHeader + kClear ||
        !std::equal(record.begin(), record.begin() + kHeader, lastRecord_.begin()) ||
        !std::equal(record.end() - kClear, record.end(), lastRecord_.end() - kClear))
        return all;
    auto same = [&](const DrawnItem& a, const DrawnItem& b) {
        return a.held && a.end - a.begin == b.end - b.begin &&
               std::equal(record.begin() + a.begin, record.begin() + a.end, lastRecord_.begin() + b.begin);
    };
    // Quads the same, in the same order, at both ends of the frame; what
    // lies between them, old and new, is where the pixels may differ.
    const size_t n = items.size(), m = lastItems_.size();
    size_t p = 0;
    while (p < n && p < m && same(items[p], lastItems_[p])) ++p;
    size_t s = 0;
    while (s < n - p && s < m - p && same(items[n - 1 - s], lastItems_[m - 1 - s])) ++s;
    PixelBox d{0, 0, -1, -1};
    for (size_t i = p; i < n - s; ++i) d = unite(d, items[i].box);
    for (size_t i = p; i < m - s; ++i) d = unite(d, lastItems_[i].box);
    return d;
}

bool GLRenderer::draw(Scene* scene, const GLView& view, bool onlyIfChanged, int targetAge) {
    if (!state_->init()) return false;
    int w = viewportW_, h = viewportH_;
    if (w <= 0 || h <= 0) {
        w = int(std::lround(view.getFrameSize().width));
        h = int(std::lround(view.getFrameSize().height));
    }
    const Size design = view.getDesignResolutionSize();
    // The black veil of a fading scene replace lies over everything.
    const uint8_t fade = Director::getInstance()->getFadeOverlayOpacity();
    detail::SceneWalker walker(*state_, w, h, design);
    Color4F clear = clear_;
    stats_.clearedBackground = false;
    const PixelBox all{0, 0, w - 1, h - 1};
    PixelBox area = all;
    if (culling_) {
        if (scene) {
            std::vector<Texture2D*> pictures;
            detail::collectPictures(scene, AffineTransform::identity(),
                                    Rect(0, 0, design.width, design.height), pictures);
            state_->textures().decodeAhead(pictures);
        }
        walker.plan(scene);
        if (fade) walker.veil(fade);
        walker.stablePlan(plan_);
        size_t common = 0;
        while (common < plan_.size() && common < lastPlan_.size() && plan_[common] == lastPlan_[common])
            ++common;
        const size_t fromCopy =
            useCopy(walker.copyCandidates(copyPlan_.size(), common), w, h, onlyIfChanged ? targetAge : 0);
        if (fromCopy) walker.fromCopy(fromCopy, state_->targetCopy());
        stats_.clearedBackground = walker.decide(clear);
        stats_.fromCopy = unsigned(walker.copyQuads());
        std::vector<uint32_t> record;
        std::vector<DrawnItem> items;
        const bool held = walker.finalRecord(record, items);
        // The clear as it will be (a background may have become it).
        for (float v : {clear.r, clear.g, clear.b, clear.a}) {
            uint32_t u = 0;
            std::memcpy(&u, &v, sizeof u);
            record.push_back(u);
        }
        // The same quads on the same uploaded textures over the same clear
        // paint the same pixels: only where they differ is drawn.
        const PixelBox damage = damageSinceLast(record, items, w, h);
        if (onlyIfChanged) {
            if (damage.empty()) {
                state_->textures().releaseDecoded();
                return false;
            }
            // A target drawn n frames ago also misses the damage of the
            // n - 1 frames drawn since.
            area = targetAge >= 1 && size_t(targetAge - 1) <= history_.size() ? damage : all;
            for (int i = 0; i + 1 < targetAge && size_t(i) < history_.size(); ++i)
                area = unite(area, history_[size_t(i)]);
            // A scissored frame costs the software rasteriser more per pixel
            // (its clear above all): past half the frame, all of it is drawn.
            if (area.area() * kWholeBeyond > long(w) * long(h)) area = all;
        }
        history_.insert(history_.begin(), damage.empty() ? all : damage);
        if (history_.size() > kHistory) history_.resize(kHistory);
        lastRecord_.swap(record);
        lastItems_.swap(items);
        lastRecorded_ = true;
        lastPlan_.swap(plan_);
        lastPlanClear_ = clear_;
        lastShown_ = walker.shownQuads();
        // A frame whose pictures were not all uploaded when planned may show
        // less than its notes say.
        lastPlanBusy_ = held && walker.plannedPaint() * kBusyShare >= long(w) * long(h);
    } else {
        forgetTarget();
        stats_.fromCopy = 0;
    }
    const bool partial = area.x0 > 0 || area.y0 > 0 || area.x1 < w - 1 || area.y1 < h - 1;
    const detail::PixelRect rect{area.x0, area.y0, area.x1 - area.x0 + 1, area.y1 - area.y0 + 1};
    state_->beginFrame(w, h, design, clear, partial ? &rect : nullptr,
                       !culling_ || !walker.coversOpaquely(area), !culling_ || walker.clips());
    walker.draw(scene, area);
    if (fade) walker.veil(fade);
    state_->endFrame();
    stats_.culled = unsigned(walker.culled());
    stats_.cut = unsigned(walker.cut());
    stats_.painted = walker.painted();
    stats_.drawCalls = state_->drawCalls;
    stats_.quads = state_->quads;
    stats_.triangles = state_->triangleCount;
    stats_.uploads = state_->textures().uploads;
    stats_.area = area;
    state_->textures().labelTileUse(stats_.textTiles, stats_.textTileBytes);
    ++framesDrawn_;
    return true;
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
