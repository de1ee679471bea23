// SceneWalker: the renderer's walk of the scene in draw order, twice a
// frame (plan, then draw), and the frame record that tells frames apart.
// GLRenderer decides from it what to draw and where; GLDrawState draws it.
#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "GLDrawState.h"
#include "engine/Types.h"
#include "engine/render/GLRenderer.h"

namespace engine {
class ClippingNode;
class DrawNode;
class Label;
class Node;
class Scene;
class Texture2D;
}  // namespace engine

namespace engine::detail {

// Where a copy of an earlier frame may stand for a frame's first quads
// (SceneWalker::copyCandidates).
struct CopyCandidates {
    size_t quadCount = 0;
    // Quads before the end of the copy's notes (-1: one straddles it).
    size_t beforeCopy = 0;
    // Quads the same as the last frame's, outside every clip, and where
    // their notes end.
    size_t common = 0, commonEnd = 0;
};

// Scene walk in draw order, done twice a frame: a plan pass that only
// measures every quad (and the cover of the opaque ones), then the draw pass,
// which leaves out what a later opaque quad fully paints over and lets a
// full-screen opaque background of one colour become the clear.
class SceneWalker {
public:
    SceneWalker(GLDrawState& s, int vpW, int vpH, const Size& design);

    void plan(Scene* scene);
    // Decides what the draw pass leaves out; the clear colour when the
    // bottom quad became the clear.
    bool decide(Color4F& clear);
    // Draws what decide() kept that touches `area` (inclusive pixels).
    void draw(Scene* scene, const GLRenderer::PixelBox& area);
    // Whether a clip was met, and whether the quads kept paint every pixel
    // of `area` opaquely before anything reads it (no clear needed).
    bool clips() const { return clips_; }
    bool coversOpaquely(const GLRenderer::PixelBox& area) const;
    // The veil over everything (also a planned quad).
    void veil(uint8_t opacity);
    size_t culled() const { return culled_; }
    // Pixels the draw pass painted, counted once per quad.
    long painted() const { return painted_; }
    size_t cut() const { return cut_; }
    // After decide(): everything that decides the frame's pixels, in order
    // (the quads drawn, their textures, the states): equal records draw
    // equal frames. False when a picture drawn is not uploaded yet (drawing
    // changes what a texture holds).
    // `items` gets, for each quad drawn, where its notes lie in `out` and
    // the pixels it may touch.
    bool finalRecord(std::vector<uint32_t>& out, std::vector<GLRenderer::DrawnItem>& items) const;

    // After plan(): its notes of everything (every quad, shown or not), and
    // how many quads are planned before `pos` in them (npos when a quad's
    // notes straddle it).
    const std::vector<uint32_t>& planRecord() const { return record_; }
    // The same with the GL textures left out (what a quad shows is named by
    // its picture or label and their generation).
    void stablePlan(std::vector<uint32_t>& out) const;
    size_t quadsBefore(size_t pos) const;
    size_t quadCount() const { return planned_.size(); }
    // Where a copy may stand for this frame's first quads: the copy's notes
    // are `copyLength` words long, and the last frame's are the same as
    // this frame's for `commonLength` words.
    CopyCandidates copyCandidates(size_t copyLength, size_t commonLength) const;
    // After decide(): 1 + the last quad that paints anything.
    size_t shownQuads() const;
    // After decide(): how many quads the copy stands for (none when what is
    // drawn after them hides it).
    size_t copyQuads() const { return copyQuads_; }
    // Before decide(): the first `quads` quads paint what `copy` (a texture
    // of the frame, GLDrawState::copyTarget) holds; it is drawn instead of
    // them, wherever the quads after them do not paint over it.
    void fromCopy(size_t quads, GLuint copy);
    // After decide(): the pixels the frame's quads would paint drawn whole.
    long plannedPaint() const { return plannedPaint_; }

private:
    // What the plan pass learns of one quad or shape, in draw order.
    struct Planned {
        // Pixels it may touch (inclusive, within the frame and its scissor), and
        // whether it may be left out.
        int x0, y0, x1, y1;
        bool cullable;
        // It touches no pixel of the frame inside its scissor.
        bool unseen;
        // Its notes in the frame record, and whether its texture is uploaded.
        size_t recordBegin, recordEnd;
        bool held;
        // Pixels it surely paints over with opaque colour (inclusive; empty when
        // x0 > x1), whatever lies under them.
        int ox0, oy0, ox1, oy1;
        // A full-screen opaque picture of one colour, drawn untinted: the clear
        // can paint it.
        bool clears;
        Color4B clearColour;
        // When a part of it is painted over anyway by opaque quads drawn later,
        // the rectangles it is drawn in instead (SceneWalker::parts_, from
        // partsBegin to partsEnd; none: it is drawn whole).
        uint32_t partsBegin, partsEnd;
        // The opaque box above is the core of a see-through picture: the quad
        // is drawn without blending there.
        bool core;
        // How many clips are open around it, and once it is drawn (a clip's
        // undoing quads close it).
        uint32_t clipDepth, clipDepthAfter;
    };

    void visit(Node* node, const AffineTransform& parent, float parentOpacity);
    void visitContent(Node* node, const AffineTransform& world, float opacity);
    void visitClipping(ClippingNode* clip, const AffineTransform& world, float opacity);
    void visitStencil(Node* node, const AffineTransform& parent, float alphaDiscard);
    void drawSelf(Node* node, const AffineTransform& world, float opacity, bool stencil);
    void drawRect(const AffineTransform& world, const Rect& r, Color4B c);
    void drawPolygons(DrawNode* node, const AffineTransform& world, float opacity, bool stencil);
    // Draws the quad just emitted: in its parts, when later opaque quads
    // paint over the rest, or its opaque core without blending.
    void paintQuad(GLuint tex, const Vec2 corners[4], float u0, float v0, float u1, float v1, Color4B c,
                   bool opaque);
    // The quad under the scissor of each part (those touching the area).
    void paintParts(GLuint tex, const Vec2 corners[4], float u0, float v0, float u1, float v1, Color4B c,
                    bool opaque, const GLRenderer::PixelBox* begin, const GLRenderer::PixelBox* end);
    // Where the quad at `i` (of box `box`) is drawn instead of whole, given
    // the opaque boxes of the quads drawn after it; decide()'s part.
    void cutAround(size_t i, const GLRenderer::PixelBox& box, const std::vector<const Planned*>& covers);
    // The parts of `box` (starting from `own`, when they pay) that the
    // covers leave to be drawn: none when they hide it, `box` alone when it
    // is drawn whole.
    std::vector<GLRenderer::PixelBox> around(const GLRenderer::PixelBox& box,
                                             const std::vector<GLRenderer::PixelBox>& own,
                                             const std::vector<const Planned*>& covers) const;
    // A label's picture, tile by tile (GLTextureCache::labelTile).
    void drawLabel(Label* label, const AffineTransform& world, float opacity, bool stencil);
    // Every quad and shape passes here, in the same order in both passes. In
    // the plan pass it is measured and false comes back; in the draw pass,
    // true when it is to be drawn.
    // `texture` is the picture the quad shows, if any (`white`: the
    // renderer's white texture); its facts are looked up only for a quad
    // that may be a cover, so pictures never seen are never read.
    bool emit(const Vec2* pts, size_t n, Texture2D* texture, bool white, Color4B colour, bool stencil);
    // Notes a state change, or what a quad samples (its GL texture and
    // texture corners), into the record.
    // A picture's or a label's notes also name it and its pixels'
    // generation, so that the notes say what is drawn whether or not it is
    // uploaded.
    void note(uint32_t tag, GLuint texture, float a = 0.f, float b = 0.f, const void* owner = nullptr,
              uint32_t generation = 0);
    void noteBits(float v);

    GLDrawState& s_;
    int vpW_, vpH_;
    long cutMin_;
    float sx_ = 1.f, sy_ = 1.f;
    Size design_;
    bool planning_ = false;
    std::vector<Planned> planned_;
    std::vector<GLRenderer::PixelBox> parts_;
    std::vector<uint8_t> skip_;
    // The quads drawn from a copy, the copy, and where it is drawn.
    size_t copyQuads_ = 0;
    GLuint copy_ = 0;
    // The quad the clear paints (none: npos).
    size_t clearQuad_ = size_t(-1);
    std::vector<GLRenderer::PixelBox> copyParts_;
    long plannedPaint_ = 0;
    size_t next_ = 0, culled_ = 0, cut_ = 0;
    long painted_ = 0;
    bool clips_ = false;
    long overlap(int x0, int y0, int x1, int y1) const {
        const long w = long(std::min(x1, area_.x1)) - std::max(x0, area_.x0) + 1;
        const long h = long(std::min(y1, area_.y1)) - std::max(y0, area_.y0) + 1;
        return w > 0 && h > 0 ? w * h : 0;
    }
    // The planned quad the draw pass is at, and the pixels it paints.
    size_t current_ = 0;
    GLRenderer::PixelBox area_{0, 0, -1, -1};
    int clipDepth_ = 0;
    // What state a quad is drawn in besides its own notes: each open clip's
    // phase (bit 0-1: marking, clipped, undoing; bit 2: inverted) and the
    // stencil's discard threshold.
    std::vector<uint32_t> clipPhases_;
    float discard_ = -1.f;
    // Whether the picture being emitted is flipped left to right.
    bool uFlipped_ = false;
    std::vector<PixelRect> scissors_;
    // What may be seen, in design points: the frame within every scroll view
    // around (the same in both passes, so both meet the same tiles).
    std::vector<Rect> visible_;
    std::vector<uint32_t> record_;
    // Where the notes name a GL texture.
    std::vector<size_t> textures_;
    // For the quad about to be emitted: whether what of it may paint is
    // known, and where (design rectangles; none: nothing).
    bool inkKnown_ = false;
    std::vector<Rect> ink_;
    // Where the notes of the quad being planned begin; whether its texture
    // is uploaded.
    size_t itemBegin_ = 0;
    bool itemHeld_ = true;
};

// The pictures a frame may have to decode: those of every sprite shown that
// lies at least partly in the frame and in its scroll views, stencils
// included.
void collectPictures(Node* node, const AffineTransform& parent, Rect area, std::vector<Texture2D*>& out);

}  // namespace engine::detail
