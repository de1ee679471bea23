// SceneWalker: the plan pass, the draw pass, the cuts around opaque covers,
// the frame record, and how labels and shapes become quads.
#include "SceneWalker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Triangulate.h"
#include "engine/DrawNode.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/WebView.h"

namespace engine::detail {

namespace {

// Web views are drawn as a plain panel: what the page area looks like while
// HTML is not rendered.
constexpr Color4F kPanelFill{0.93f, 0.93f, 0.93f, 1.f};
constexpr Color4F kPanelBorder{0.62f, 0.62f, 0.62f, 1.f};
constexpr float kPanelBorderWidth = 2.f;
// A quad is drawn around the part a later opaque quad covers, or apart over
// its opaque core, only when that part is at least this share of the frame
// (1/64: 32,400 pixels of a phone's): each scissored draw costs the software
// rasteriser about what filling a few thousand pixels does.
constexpr long kCutShare = 64;

// Tags of the frame record (SceneWalker::record).
enum : uint32_t {
    kPicture = 1,
    kText,
    kWhiteQuad,
    kShape,
    kScissor,
    kScissorEnd,
    kClip,
    kClipped,
    kClipEnd,
    kDiscard
};

}  // namespace

SceneWalker::SceneWalker(GLDrawState& s, int vpW, int vpH, const Size& design)
    : s_(s), vpW_(vpW), vpH_(vpH), cutMin_(std::max(1L, long(vpW) * long(vpH) / kCutShare)) {
    sx_ = design.width > 0 ? float(vpW) / design.width : 1.f;
    sy_ = design.height > 0 ? float(vpH) / design.height : 1.f;
    design_ = design;
    visible_.push_back(Rect(0, 0, design.width, design.height));
}

bool SceneWalker::finalRecord(std::vector<uint32_t>& out, std::vector<GLRenderer::DrawnItem>& items) const {
    out.clear();
    items.clear();
    bool held = true;
    size_t pos = 0;
    for (size_t i = 0; i < planned_.size(); ++i) {
        const Planned& q = planned_[i];
        out.insert(out.end(), record_.begin() + long(pos), record_.begin() + long(q.recordBegin));
        if (!skip_[i]) {
            // What the copy stands for is drawn from pixels already there.
            const bool itemHeld = q.held || i < copyQuads_;
            held = held && itemHeld;
            GLRenderer::DrawnItem item{};
            item.begin = uint32_t(out.size());
            out.insert(out.end(), record_.begin() + long(q.recordBegin), record_.begin() + long(q.recordEnd));
            item.end = uint32_t(out.size());
            item.box = GLRenderer::PixelBox{q.x0, q.y0, q.x1, q.y1};
            item.held = itemHeld;
            items.push_back(item);
        }
        pos = q.recordEnd;
    }
    out.insert(out.end(), record_.begin() + long(pos), record_.end());
    return held;
}

void SceneWalker::noteBits(float v) {
    uint32_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    record_.push_back(u);
}

void SceneWalker::note(uint32_t tag, GLuint texture, float a, float b, const void* owner,
                       uint32_t generation) {
    if (!planning_) return;
    if (tag == kClip) clipPhases_.push_back(texture ? 4u : 0u), clips_ = true;
    if (tag == kClipped && !clipPhases_.empty()) clipPhases_.back() = (clipPhases_.back() & 4u) | 1u;
    if (tag == kClipEnd && !clipPhases_.empty()) clipPhases_.back() = (clipPhases_.back() & 4u) | 2u;
    if (tag == kDiscard) discard_ = a;
    if (tag == kPicture || tag == kText || tag == kWhiteQuad || tag == kShape) {
        itemBegin_ = record_.size();
        itemHeld_ = tag != kPicture && tag != kText ? true : texture != 0;
    }
    record_.push_back(tag);
    if (tag == kPicture || tag == kText) textures_.push_back(record_.size());
    record_.push_back(texture);
    noteBits(a);
    noteBits(b);
    if (tag == kPicture || tag == kText) {
        const uint64_t who = uint64_t(reinterpret_cast<uintptr_t>(owner));
        record_.insert(record_.end(), {uint32_t(who), uint32_t(who >> 32), generation});
    }
}

void SceneWalker::stablePlan(std::vector<uint32_t>& out) const {
    out = record_;
    for (size_t pos : textures_) out[pos] = 0;
}

namespace {

const PictureFacts kWhitePicture{true, true, Color4B(255, 255, 255, 255)};

// The texels of a picture's opaque core that sample opaquely (columns x0 to
// x1, rows y0 to y1 from the top, as edges of texels): a texel in from each
// side of the core inside the picture, so that filtering never reaches a
// see-through texel; a side on the picture's edge stays, since sampling
// beyond it clamps to the core's own texels. False when none are left.
bool coreTexels(const PictureFacts& f, const Texture2D& t, int& x0, int& y0, int& x1, int& y1) {
    x0 = f.coreX0 == 0 ? 0 : f.coreX0 + 1;
    y0 = f.coreY0 == 0 ? 0 : f.coreY0 + 1;
    x1 = f.coreX1 == t.getPixelsWide() ? f.coreX1 : f.coreX1 - 1;
    y1 = f.coreY1 == t.getPixelsHigh() ? f.coreY1 : f.coreY1 - 1;
    return x0 < x1 && y0 < y1;
}

}  // namespace

bool SceneWalker::emit(const Vec2* pts, size_t n, Texture2D* texture, bool white, Color4B colour,
                       bool stencil) {
    if (!planning_) {
        const size_t i = next_++;
        if (i >= planned_.size()) return true;
        const Planned& q = planned_[i];
        current_ = i;
        const bool drawn = !skip_[i] && i >= copyQuads_ && q.x0 <= area_.x1 && area_.x0 <= q.x1 &&
                           q.y0 <= area_.y1 && area_.y0 <= q.y1;
        if (drawn && q.partsBegin == q.partsEnd) painted_ += overlap(q.x0, q.y0, q.x1, q.y1);
        for (uint32_t k = q.partsBegin; drawn && k < q.partsEnd; ++k)
            painted_ += overlap(parts_[k].x0, parts_[k].y0, parts_[k].x1, parts_[k].y1);
        return drawn;
    }
    // The state it is drawn in, so that equal notes mean equal pixels.
    if (scissors_.empty()) {
        record_.push_back(kScissorEnd);
    } else {
        const PixelRect& r = scissors_.back();
        record_.insert(record_.end(), {kScissor, uint32_t(r.x), uint32_t(r.y), uint32_t(r.w), uint32_t(r.h)});
    }
    record_.push_back(uint32_t(clipPhases_.size()));
    record_.insert(record_.end(), clipPhases_.begin(), clipPhases_.end());
    noteBits(discard_);
    record_.push_back(uint32_t(n));
    for (size_t i = 0; i < n; ++i) noteBits(pts[i].x), noteBits(pts[i].y);
    record_.push_back(uint32_t(colour.r) | uint32_t(colour.g) << 8 | uint32_t(colour.b) << 16 |
                      uint32_t(colour.a) << 24);
    record_.push_back(uint32_t(stencil) | uint32_t(clipDepth_) << 1);
    float minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    for (size_t i = 1; i < n; ++i) {
        minX = std::min(minX, pts[i].x);
        maxX = std::max(maxX, pts[i].x);
        minY = std::min(minY, pts[i].y);
        maxY = std::max(maxY, pts[i].y);
    }
    // A pixel is painted when its centre lies inside; a margin keeps the
    // rounding of the rasteriser on the safe side both ways.
    constexpr float kMargin = 1.f / 64.f;
    minX *= sx_, maxX *= sx_, minY *= sy_, maxY *= sy_;
    Planned q{};
    q.x0 = int(std::ceil(minX - 0.5f - kMargin));
    q.x1 = int(std::floor(maxX - 0.5f + kMargin));
    q.y0 = int(std::ceil(minY - 0.5f - kMargin));
    q.y1 = int(std::floor(maxY - 0.5f + kMargin));
    q.cullable = !stencil;
    q.clipDepth = q.clipDepthAfter = uint32_t(clipPhases_.size());
    q.ox0 = 1, q.ox1 = 0, q.oy0 = 1, q.oy1 = 0;
    int vx0 = 0, vy0 = 0, vx1 = vpW_ - 1, vy1 = vpH_ - 1;
    if (!scissors_.empty()) {
        const PixelRect& r = scissors_.back();
        vx0 = std::max(vx0, r.x), vy0 = std::max(vy0, r.y);
        vx1 = std::min(vx1, r.x + r.w - 1), vy1 = std::min(vy1, r.y + r.h - 1);
    }
    // Only what lies inside the frame and the scissor is ever painted.
    q.x0 = std::max(q.x0, vx0), q.y0 = std::max(q.y0, vy0);
    q.x1 = std::min(q.x1, vx1), q.y1 = std::min(q.y1, vy1);
    // A quad of no colour at all paints nothing over what is under it.
    q.unseen = q.x0 > q.x1 || q.y0 > q.y1 || (!stencil && colour.a == 0);
    if (inkKnown_) {
        // The quad paints only where it has ink (in its own parts).
        q.partsBegin = uint32_t(parts_.size());
        for (const Rect& r : ink_) {
            const GLRenderer::PixelBox b{std::max(q.x0, int(std::ceil(r.getMinX() * sx_ - 0.5f - kMargin))),
                                         std::max(q.y0, int(std::ceil(r.getMinY() * sy_ - 0.5f - kMargin))),
                                         std::min(q.x1, int(std::floor(r.getMaxX() * sx_ - 0.5f + kMargin))),
                                         std::min(q.y1, int(std::floor(r.getMaxY() * sy_ - 0.5f + kMargin)))};
            if (!b.empty()) parts_.push_back(b);
        }
        q.partsEnd = uint32_t(parts_.size());
        q.unseen = q.unseen || (q.partsBegin == q.partsEnd && !stencil);
        inkKnown_ = false;
        ink_.clear();
    }
    const bool axisAligned =
        n == 4 &&
        ((pts[0].y == pts[1].y && pts[1].x == pts[2].x && pts[2].y == pts[3].y && pts[3].x == pts[0].x) ||
         (pts[0].x == pts[1].x && pts[1].y == pts[2].y && pts[2].x == pts[3].x && pts[3].y == pts[0].y));
    const PictureFacts* picture = nullptr;
    int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
    if (!stencil && !q.unseen && clipDepth_ == 0 && axisAligned && colour.a == 255)
        picture = white ? &kWhitePicture : texture ? s_.textures().pictureFacts(texture) : nullptr;
    if (picture && picture->opaque) {
        q.ox0 = int(std::ceil(minX - 0.5f + kMargin));
        q.ox1 = int(std::floor(maxX - 0.5f - kMargin));
        q.oy0 = int(std::ceil(minY - 0.5f + kMargin));
        q.oy1 = int(std::floor(maxY - 0.5f - kMargin));
    } else if (picture && texture && coreTexels(*picture, *texture, ix0, iy0, ix1, iy1)) {
        // Only the opaque core covers.
        const float tw = float(texture->getPixelsWide()), th = float(texture->getPixelsHigh());
        const float fu[2] = {float(ix0) / tw, float(ix1) / tw};
        const float fv[2] = {float(iy0) / th, float(iy1) / th};
        const Vec2 along = pts[1] - pts[0], up = pts[3] - pts[0];
        const bool flipped = uFlipped_;
        float cx0 = 1e30f, cx1 = -1e30f, cy0 = 1e30f, cy1 = -1e30f;
        for (float u : fu) {
            for (float v : fv) {
                // Corner 0 shows the picture's bottom-left (u flipped when
                // the sprite is), corner 3 its top-left.
                const float a = flipped ? 1.f - u : u, b = 1.f - v;
                const Vec2 p = pts[0] + along * a + up * b;
                cx0 = std::min(cx0, p.x), cx1 = std::max(cx1, p.x);
                cy0 = std::min(cy0, p.y), cy1 = std::max(cy1, p.y);
            }
        }
        q.ox0 = int(std::ceil(cx0 * sx_ - 0.5f + kMargin));
        q.ox1 = int(std::floor(cx1 * sx_ - 0.5f - kMargin));
        q.oy0 = int(std::ceil(cy0 * sy_ - 0.5f + kMargin));
        q.oy1 = int(std::floor(cy1 * sy_ - 0.5f - kMargin));
        q.core = true;
    }
    if (q.ox0 <= q.ox1) {
        q.ox0 = std::max(q.ox0, 0), q.oy0 = std::max(q.oy0, 0);
        q.ox1 = std::min(q.ox1, vpW_ - 1), q.oy1 = std::min(q.oy1, vpH_ - 1);
        if (!scissors_.empty()) {
            const PixelRect& r = scissors_.back();
            q.ox0 = std::max(q.ox0, r.x), q.oy0 = std::max(q.oy0, r.y);
            q.ox1 = std::min(q.ox1, r.x + r.w - 1), q.oy1 = std::min(q.oy1, r.y + r.h - 1);
        }
    }
    if (picture && picture->opaque) {
        q.clears = scissors_.empty() && picture->uniform && colour.r == 255 && colour.g == 255 &&
                   colour.b == 255 && q.ox0 == 0 && q.oy0 == 0 && q.ox1 == vpW_ - 1 && q.oy1 == vpH_ - 1;
        q.clearColour = picture->colour;
    }
    q.recordBegin = itemBegin_;
    q.recordEnd = record_.size();
    q.held = itemHeld_;
    planned_.push_back(q);
    return false;
}

void SceneWalker::plan(Scene* scene) {
    planning_ = true;
    planned_.clear();
    parts_.clear();
    record_.clear();
    textures_.clear();
    clipPhases_.clear();
    discard_ = -1.f;
    itemBegin_ = 0;
    itemHeld_ = true;
    record_.push_back(uint32_t(vpW_));
    record_.push_back(uint32_t(vpH_));
    noteBits(design_.width);
    noteBits(design_.height);
    if (scene) visit(scene, AffineTransform::identity(), 1.f);
}

bool SceneWalker::decide(Color4F& clear) {
    planning_ = false;
    const size_t n = planned_.size();
    skip_.assign(n, 0);
    // From the top down: what lies outside the frame or its scissor, or
    // wholly inside the opaque cover of a quad drawn later, cannot be seen.
    std::vector<const Planned*> covers;
    for (size_t i = n; i-- > 0;) {
        const Planned& q = planned_[i];
        if (q.cullable && q.unseen) {
            skip_[i] = 1;
            ++culled_;
            continue;
        }
        if (q.cullable) cutAround(i, GLRenderer::PixelBox{q.x0, q.y0, q.x1, q.y1}, covers);
        if (!skip_[i] && q.ox0 <= q.ox1 && q.oy0 <= q.oy1) covers.push_back(&q);
    }
    if (copyQuads_ > 0) {
        // The copy is opaque over the whole frame: drawn where the quads
        // after those it stands for do not paint opaquely (nothing is
        // cleared then), unless they hide it all.
        std::vector<const Planned*> later;
        for (size_t i = copyQuads_; i < n; ++i)
            if (!skip_[i] && planned_[i].ox0 <= planned_[i].ox1 && planned_[i].oy0 <= planned_[i].oy1)
                later.push_back(&planned_[i]);
        copyParts_ = around(GLRenderer::PixelBox{0, 0, vpW_ - 1, vpH_ - 1}, {}, later);
        if (copyParts_.empty()) copyQuads_ = 0;
    }
    // The lowest quad drawn, when it paints the whole frame in one colour,
    // is the clear (in the notes only, when the copy stands for it: nothing
    // is cleared under the copy).
    bool cleared = false;
    for (size_t i = 0; i < n; ++i) {
        if (skip_[i]) continue;
        if (!planned_[i].clears || (copyQuads_ > 0 && i >= copyQuads_)) break;
        skip_[i] = 1;
        clearQuad_ = i;
        const Color4B& c = planned_[i].clearColour;
        clear = Color4F(c.r / 255.f, c.g / 255.f, c.b / 255.f, 1.f);
        cleared = true;
        break;
    }
    for (size_t i = 0; i < n; ++i) {
        const Planned& q = planned_[i];
        if (skip_[i]) continue;
        cut_ += q.partsBegin < q.partsEnd;
        if (q.partsBegin == q.partsEnd) plannedPaint_ += GLRenderer::PixelBox{q.x0, q.y0, q.x1, q.y1}.area();
        for (uint32_t k = q.partsBegin; k < q.partsEnd; ++k) plannedPaint_ += parts_[k].area();
    }
    return cleared;
}

CopyCandidates SceneWalker::copyCandidates(size_t copyLength, size_t commonLength) const {
    CopyCandidates c;
    c.quadCount = planned_.size();
    c.beforeCopy = quadsBefore(copyLength);
    // The quads whose notes all lie in the common part, back to the last
    // one outside every clip (the stencil marks of an open clip are not in
    // a copy of the colours).
    size_t k = 0;
    while (k < planned_.size() && planned_[k].recordEnd <= commonLength) ++k;
    while (k > 0 && planned_[k - 1].clipDepthAfter > 0) --k;
    c.common = k;
    c.commonEnd = k > 0 ? planned_[k - 1].recordEnd : 0;
    return c;
}

size_t SceneWalker::shownQuads() const {
    size_t n = planned_.size();
    while (n > 0 && skip_[n - 1] && n - 1 != clearQuad_) --n;
    return n;
}

size_t SceneWalker::quadsBefore(size_t pos) const {
    size_t k = 0;
    while (k < planned_.size() && planned_[k].recordEnd <= pos) ++k;
    if (k < planned_.size() && planned_[k].recordBegin < pos) return size_t(-1);
    return k;
}

void SceneWalker::fromCopy(size_t quads, GLuint copy) {
    copyQuads_ = std::min(quads, planned_.size());
    copy_ = copy;
}

namespace {

using Box = GLRenderer::PixelBox;

long boxArea(const std::vector<Box>& boxes) {
    long a = 0;
    for (const Box& b : boxes) a += b.area();
    return a;
}

// The parts of `r` outside `c`: up to four rectangles (below, above, left,
// right of it), appended to `out`.
void subtract(const Box& r, const Box& c, std::vector<Box>& out) {
    const int x0 = std::max(r.x0, c.x0), y0 = std::max(r.y0, c.y0);
    const int x1 = std::min(r.x1, c.x1), y1 = std::min(r.y1, c.y1);
    if (x0 > x1 || y0 > y1) {
        out.push_back(r);
        return;
    }
    if (r.y0 < y0) out.push_back(Box{r.x0, r.y0, r.x1, y0 - 1});
    if (y1 < r.y1) out.push_back(Box{r.x0, y1 + 1, r.x1, r.y1});
    if (r.x0 < x0) out.push_back(Box{r.x0, y0, x0 - 1, y1});
    if (x1 < r.x1) out.push_back(Box{x1 + 1, y0, r.x1, y1});
}

// Joins rectangles that together make one (same columns one above the
// other, or same rows side by side), so that fewer are drawn.
void join(std::vector<Box>& boxes) {
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < boxes.size() && !joined; ++i) {
            for (size_t j = i + 1; j < boxes.size() && !joined; ++j) {
                Box& a = boxes[i];
                const Box& b = boxes[j];
                if (a.x0 == b.x0 && a.x1 == b.x1 && (a.y1 + 1 == b.y0 || b.y1 + 1 == a.y0)) {
                    a.y0 = std::min(a.y0, b.y0), a.y1 = std::max(a.y1, b.y1);
                    joined = true;
                } else if (a.y0 == b.y0 && a.y1 == b.y1 && (a.x1 + 1 == b.x0 || b.x1 + 1 == a.x0)) {
                    a.x0 = std::min(a.x0, b.x0), a.x1 = std::max(a.x1, b.x1);
                    joined = true;
                }
                if (joined) boxes.erase(boxes.begin() + long(j));
            }
        }
    }
}

// At most this many later opaque quads are weighed for one quad, the ones
// over most of it first.
constexpr size_t kCoversWeighed = 8;

}  // namespace

std::vector<Box> SceneWalker::around(const Box& box, const std::vector<Box>& own,
                                     const std::vector<const Planned*>& covers) const {
    // Parts are taken when the pixels they save outweigh their draws: each
    // draw under a scissor costs what 1/256 of the frame does, so a quad
    // drawn in four parts instead of whole must save 1/64 of the frame.
    const std::vector<Box> whole{box};
    auto draws = [&whole](const std::vector<Box>& parts) {
        return parts.size() == 1 && parts[0].x0 == whole[0].x0 && parts[0].y0 == whole[0].y0 &&
                       parts[0].x1 == whole[0].x1 && parts[0].y1 == whole[0].y1
                   ? 0L
                   : long(parts.size());
    };
    auto pays = [&](const std::vector<Box>& from, const std::vector<Box>& to) {
        const long saved = boxArea(from) - boxArea(to);
        return saved > 0 && saved * 4 >= cutMin_ * (draws(to) - draws(from));
    };
    std::vector<Box> parts = whole, trial;
    if (!own.empty() && pays(parts, own)) parts = own;
    struct Over {
        const Planned* cover;
        long area;
    };
    std::vector<Over> over;
    for (const Planned* c : covers) {
        const long w = long(std::min(box.x1, c->ox1)) - std::max(box.x0, c->ox0) + 1;
        const long h = long(std::min(box.y1, c->oy1)) - std::max(box.y0, c->oy0) + 1;
        if (w > 0 && h > 0) over.push_back(Over{c, w * h});
    }
    std::stable_sort(over.begin(), over.end(), [](const Over& a, const Over& b) { return a.area > b.area; });
    if (over.size() > kCoversWeighed) over.resize(kCoversWeighed);
    for (const Over& o : over) {
        const Box c{o.cover->ox0, o.cover->oy0, o.cover->ox1, o.cover->oy1};
        trial.clear();
        for (const Box& p : parts) subtract(p, c, trial);
        join(trial);
        if (pays(parts, trial)) parts.swap(trial);
        if (parts.empty()) break;
    }
    return parts;
}

void SceneWalker::cutAround(size_t i, const Box& box, const std::vector<const Planned*>& covers) {
    Planned& q = planned_[i];
    // Its own parts (where a label has ink) are weighed first.
    const std::vector<Box> own(parts_.begin() + long(q.partsBegin), parts_.begin() + long(q.partsEnd));
    q.partsBegin = q.partsEnd = 0;
    const std::vector<Box> parts = around(box, own, covers);
    if (parts.empty()) {
        skip_[i] = 1;
        ++culled_;
        return;
    }
    if (parts.size() == 1 && parts[0].x0 == box.x0 && parts[0].y0 == box.y0 && parts[0].x1 == box.x1 &&
        parts[0].y1 == box.y1)
        return;
    q.partsBegin = uint32_t(parts_.size());
    parts_.insert(parts_.end(), parts.begin(), parts.end());
    q.partsEnd = uint32_t(parts_.size());
}

void SceneWalker::draw(Scene* scene, const GLRenderer::PixelBox& area) {
    planning_ = false;
    next_ = 0;
    area_ = area;
    if (copyQuads_ > 0) {
        // The copy, texel for pixel, before what is drawn over it.
        const Vec2 corners[4] = {Vec2(0, 0), Vec2(design_.width, 0), Vec2(design_.width, design_.height),
                                 Vec2(0, design_.height)};
        for (const Box& p : copyParts_) painted_ += overlap(p.x0, p.y0, p.x1, p.y1);
        paintParts(copy_, corners, 0.f, 0.f, 1.f, 1.f, Color4B(255, 255, 255, 255), true, copyParts_.data(),
                   copyParts_.data() + copyParts_.size());
    }
    if (scene) visit(scene, AffineTransform::identity(), 1.f);
}

bool SceneWalker::coversOpaquely(const GLRenderer::PixelBox& a) const {
    // The copy and what is drawn over it paint every pixel opaquely.
    if (copyQuads_ > 0) return true;
    // The first quad drawn there must paint all of it, and opaquely.
    for (size_t i = 0; i < planned_.size(); ++i) {
        const Planned& q = planned_[i];
        if (skip_[i] || q.x0 > a.x1 || a.x0 > q.x1 || q.y0 > a.y1 || a.y0 > q.y1) continue;
        return !q.core && q.cullable && q.ox0 <= a.x0 && q.oy0 <= a.y0 && a.x1 <= q.ox1 && a.y1 <= q.oy1;
    }
    return false;
}

void SceneWalker::paintQuad(GLuint tex, const Vec2 corners[4], float u0, float v0, float u1, float v1,
                            Color4B c, bool opaque) {
    const Planned* q = current_ < planned_.size() ? &planned_[current_] : nullptr;
    if (q && q->partsBegin < q->partsEnd) {
        paintParts(tex, corners, u0, v0, u1, v1, c, opaque, &parts_[q->partsBegin], &parts_[0] + q->partsEnd);
        return;
    }
    if (q && q->core && !opaque && q->ox0 <= q->ox1 && q->oy0 <= q->oy1 &&
        (long(q->ox1) - q->ox0 + 1) * (long(q->oy1) - q->oy0 + 1) >= cutMin_) {
        // A see-through picture with a large opaque core: the core without
        // blending, the rest around it with.
        const Box core{q->ox0, q->oy0, q->ox1, q->oy1};
        paintParts(tex, corners, u0, v0, u1, v1, c, true, &core, &core + 1);
        std::vector<Box> around;
        subtract(Box{q->x0, q->y0, q->x1, q->y1}, core, around);
        paintParts(tex, corners, u0, v0, u1, v1, c, false, around.data(), around.data() + around.size());
        return;
    }
    s_.quad(tex, corners, u0, v0, u1, v1, c, opaque);
}

void SceneWalker::paintParts(GLuint tex, const Vec2 corners[4], float u0, float v0, float u1, float v1,
                             Color4B c, bool opaque, const Box* begin, const Box* end) {
    // The same quad under a scissor for each part: the pixels it paints in
    // each are exactly those it would paint there drawn whole.
    for (const Box* r = begin; r != end; ++r) {
        if (r->x0 > area_.x1 || r->x1 < area_.x0 || r->y0 > area_.y1 || r->y1 < area_.y0) continue;
        s_.pushScissor(PixelRect{r->x0, r->y0, r->x1 - r->x0 + 1, r->y1 - r->y0 + 1});
        s_.quad(tex, corners, u0, v0, u1, v1, c, opaque);
        s_.popScissor();
    }
}

void SceneWalker::veil(uint8_t opacity) {
    const Vec2 corners[4] = {Vec2(0, 0), Vec2(design_.width, 0), Vec2(design_.width, design_.height),
                             Vec2(0, design_.height)};
    const Color4B c = premultiplied(0.f, 0.f, 0.f, opacity / 255.f);
    note(kWhiteQuad, 0);
    if (emit(corners, 4, nullptr, true, c, false))
        paintQuad(s_.whiteTexture(), corners, 0.5f, 0.5f, 0.5f, 0.5f, c, c.a == 255);
}

void SceneWalker::visit(Node* node, const AffineTransform& parent, float parentOpacity) {
    if (!node->isVisible()) return;
    const AffineTransform world = node->getNodeToParentTransform().concat(parent);
    const float opacity = parentOpacity * float(node->getOpacity()) / 255.f;
    if (auto* clip = dynamic_cast<ClippingNode*>(node)) {
        visitClipping(clip, world, opacity);
        return;
    }
    if (auto* scroll = dynamic_cast<ScrollView*>(node)) {
        const Rect& outer = visible_.back();
        const Rect view = scroll->getViewRect();
        const float vx0 = std::max(outer.getMinX(), view.getMinX()),
                    vy0 = std::max(outer.getMinY(), view.getMinY());
        const float vx1 = std::min(outer.getMaxX(), view.getMaxX()),
                    vy1 = std::min(outer.getMaxY(), view.getMaxY());
        visible_.push_back(Rect(vx0, vy0, std::max(0.f, vx1 - vx0), std::max(0.f, vy1 - vy0)));
        if (planning_) {
            PixelRect r = scissorPixels(scroll->getViewRect(), vpW_, vpH_, design_);
            if (!scissors_.empty()) {
                const PixelRect& o = scissors_.back();
                const int x0 = std::max(r.x, o.x), y0 = std::max(r.y, o.y);
                const int x1 = std::min(r.x + r.w, o.x + o.w), y1 = std::min(r.y + r.h, o.y + o.h);
                r = PixelRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
            }
            scissors_.push_back(r);
            record_.insert(record_.end(),
                           {kScissor, uint32_t(r.x), uint32_t(r.y), uint32_t(r.w), uint32_t(r.h)});
            visitContent(node, world, opacity);
            scissors_.pop_back();
            record_.push_back(kScissorEnd);
        } else {
            s_.pushScissor(scroll->getViewRect());
            visitContent(node, world, opacity);
            s_.popScissor();
        }
        visible_.pop_back();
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
    if (!planning_) s_.beginStencil(clip->isInverted());
    note(kClip, clip->isInverted() ? 1u : 0u);
    visitStencil(stencil, world, discard);
    if (!planning_) s_.beginClipped();
    note(kClipped, 0);
    ++clipDepth_;
    visitContent(clip, world, opacity);
    --clipDepth_;
    note(kClipEnd, 0);
    // The undo pass draws the stencil again: planned once more too.
    if (planning_) {
        if (!clip->isInverted()) visitStencil(stencil, world, discard);
        if (!clipPhases_.empty()) clipPhases_.pop_back();
        if (!planned_.empty()) planned_.back().clipDepthAfter = uint32_t(clipPhases_.size());
        return;
    }
    if (s_.endClip()) visitStencil(stencil, world, discard);
    s_.finishClip();
}

void SceneWalker::visitStencil(Node* node, const AffineTransform& parent, float alphaDiscard) {
    if (!node->isVisible()) return;
    const AffineTransform world = node->getNodeToParentTransform().concat(parent);
    if (!planning_) s_.setAlphaDiscard(dynamic_cast<Sprite*>(node) ? alphaDiscard : -1.f);
    note(kDiscard, 0, dynamic_cast<Sprite*>(node) ? alphaDiscard : -1.f);
    drawSelf(node, world, 1.f, true);
    if (!planning_) s_.setAlphaDiscard(-1.f);
    discard_ = -1.f;
    for (Node* child : node->getChildren()) visitStencil(child, world, alphaDiscard);
}

void SceneWalker::drawRect(const AffineTransform& world, const Rect& r, Color4B c) {
    const Vec2 corners[4] = {
        world.apply(Vec2(r.getMinX(), r.getMinY())), world.apply(Vec2(r.getMaxX(), r.getMinY())),
        world.apply(Vec2(r.getMaxX(), r.getMaxY())), world.apply(Vec2(r.getMinX(), r.getMaxY()))};
    note(kWhiteQuad, 0);
    if (emit(corners, 4, nullptr, true, c, false))
        paintQuad(s_.whiteTexture(), corners, 0.5f, 0.5f, 0.5f, 0.5f, c, c.a == 255);
}

void SceneWalker::drawSelf(Node* node, const AffineTransform& world, float opacity, bool stencil) {
    const Color4B solid(255, 255, 255, 255);
    if (auto* sprite = dynamic_cast<Sprite*>(node)) {
        Texture2D* t = sprite->getTexture();
        if (!t || t->getPixelsWide() <= 0 || t->getPixelsHigh() <= 0) return;
        const Size cs = sprite->getContentSize();
        const Vec2 corners[4] = {world.apply(Vec2(0, 0)), world.apply(Vec2(cs.width, 0)),
                                 world.apply(Vec2(cs.width, cs.height)), world.apply(Vec2(0, cs.height))};
        const Color3B& tint = sprite->getColor();
        const Color4B c =
            stencil ? solid : premultiplied(tint.r / 255.f, tint.g / 255.f, tint.b / 255.f, opacity);
        // Picture rows are top-down: v = 0 is the top edge.
        const float u0 = sprite->isFlippedX() ? 1.f : 0.f;
        if (planning_) {
            note(kPicture, s_.textures().uploaded(t), u0, 0.f, t, t->generation);
            uFlipped_ = sprite->isFlippedX();
        }
        if (!emit(corners, 4, t, false, c, stencil)) return;
        GLuint tex = s_.textures().textureFor(t);
        if (!tex) return;
        const PictureFacts* facts = stencil || c.a != 255 ? nullptr : s_.textures().knownFacts(t);
        paintQuad(tex, corners, u0, 1.f, 1.f - u0, 0.f, c, facts && facts->opaque);
        return;
    }
    if (auto* label = dynamic_cast<Label*>(node)) {
        drawLabel(label, world, opacity, stencil);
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

void SceneWalker::drawLabel(Label* label, const AffineTransform& world, float opacity, bool stencil) {
    int w = 0, h = 0;
    label->getBitmapSize(w, h);
    if (w <= 0 || h <= 0) return;
    const Color4B& tc = label->getTextColor();
    const Color4B c = stencil
                          ? Color4B(255, 255, 255, 255)
                          : premultiplied(tc.r / 255.f, tc.g / 255.f, tc.b / 255.f, tc.a / 255.f * opacity);
    // The picture's top row sits on the top edge of the content box; rows
    // count down from there. Only the tiles under what may be seen (the
    // frame, within the scroll views the label is in) are drawn.
    const float top = label->getContentSize().height;
    const float det = world.a * world.d - world.b * world.c;
    if (det == 0.f) return;
    const Rect seen = world.inverted().applyToRect(visible_.back());
    const int x0 = std::max(0, int(std::floor(seen.getMinX()))),
              x1 = std::min(w, int(std::ceil(seen.getMaxX())));
    const int r0 = std::max(0, int(std::floor(top - seen.getMaxY())));
    const int r1 = std::min(h, int(std::ceil(top - seen.getMinY())));
    if (x0 >= x1 || r0 >= r1) return;
    const int columns = s_.textures().labelTileColumns(w), rows = GLTextureCache::kLabelTileRows;
    for (int band = r0 / rows; band <= (r1 - 1) / rows; ++band) {
        for (int column = x0 / columns; column <= (x1 - 1) / columns; ++column) {
            const float left = float(column * columns), right = float(std::min(w, (column + 1) * columns));
            const int rowTop = band * rows, rowBottom = std::min(h, (band + 1) * rows);
            const Vec2 corners[4] = {world.apply(Vec2(left, top - float(rowBottom))),
                                     world.apply(Vec2(right, top - float(rowBottom))),
                                     world.apply(Vec2(right, top - float(rowTop))),
                                     world.apply(Vec2(left, top - float(rowTop)))};
            if (planning_) {
                const GLTextureCache::LabelTile* held = s_.textures().uploadedTile(label, column, band);
                note(kText, held ? held->texture : 0, float(column), float(band), label,
                     label->getBitmapGeneration());
                // Where the uploaded tile has ink: the rest of the quad
                // blends nothing over what is under it.
                if (held && !stencil && world.b == 0.f && world.c == 0.f) {
                    const int ix0 = std::max(held->inkX0, int(left)), ix1 = std::min(held->inkX1, int(right));
                    for (const auto& [y0, y1] : held->inkRows) {
                        const int a = std::max(y0, rowTop), b = std::min(y1, rowBottom);
                        if (a < b && ix0 < ix1)
                            ink_.push_back(world.applyToRect(
                                Rect(float(ix0), top - float(b), float(ix1 - ix0), float(b - a))));
                    }
                    inkKnown_ = true;
                }
            }
            if (!emit(corners, 4, nullptr, false, c, stencil)) continue;
            const GLTextureCache::LabelTile* tile = s_.textures().labelTile(label, column, band, w, h);
            if (!tile) continue;
            // The tile's texels within the texture, which has a border.
            const float tw = float(tile->w), th = float(tile->h);
            paintQuad(tile->texture, corners, (left - float(tile->x)) / tw, float(rowBottom - tile->y) / th,
                      (right - float(tile->x)) / tw, float(rowTop - tile->y) / th, c, false);
        }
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
            const Color4B c = stencil ? solid : premultiplied(f.r, f.g, f.b, fillAlpha);
            // Shapes are never taken as a cover: only their bounds count.
            const std::vector<uint32_t> triangles = triangulate(poly.vertices);
            if (planning_) {
                note(kShape, 0);
                record_.push_back(uint32_t(triangles.size()));
                record_.insert(record_.end(), triangles.begin(), triangles.end());
            }
            if (emit(points.data(), points.size(), nullptr, false, c, stencil))
                s_.triangles(points, triangles, c, !stencil && c.a == 255);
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
            note(kWhiteQuad, 0);
            if (emit(corners, 4, nullptr, false, c, stencil))
                s_.quad(s_.whiteTexture(), corners, 0.5f, 0.5f, 0.5f, 0.5f, c, !stencil && c.a == 255);
        }
    }
}

void collectPictures(Node* node, const AffineTransform& parent, Rect area, std::vector<Texture2D*>& out) {
    if (!node->isVisible()) return;
    const AffineTransform world = node->getNodeToParentTransform().concat(parent);
    if (auto* scroll = dynamic_cast<ScrollView*>(node)) {
        const Rect view = scroll->getViewRect();
        if (!area.intersectsRect(view)) return;
        const float x0 = std::max(area.getMinX(), view.getMinX()),
                    y0 = std::max(area.getMinY(), view.getMinY());
        const float x1 = std::min(area.getMaxX(), view.getMaxX()),
                    y1 = std::min(area.getMaxY(), view.getMaxY());
        area = Rect(x0, y0, x1 - x0, y1 - y0);
    }
    if (auto* sprite = dynamic_cast<Sprite*>(node)) {
        Texture2D* t = sprite->getTexture();
        const Size cs = sprite->getContentSize();
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (const Vec2& corner :
             {Vec2(0, 0), Vec2(cs.width, 0), Vec2(cs.width, cs.height), Vec2(0, cs.height)}) {
            const Vec2 p = world.apply(corner);
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        if (t && x1 > area.getMinX() && x0 < area.getMaxX() && y1 > area.getMinY() && y0 < area.getMaxY())
            out.push_back(t);
    }
    if (auto* clip = dynamic_cast<ClippingNode*>(node)) {
        Node* stencil = clip->getStencil();
        if (!stencil || !stencil->isVisible()) {
            if (!clip->isInverted()) return;
        } else {
            collectPictures(stencil, world, area, out);
        }
    }
    for (Node* child : node->getChildren()) collectPictures(child, world, area, out);
}

}  // namespace engine::detail
