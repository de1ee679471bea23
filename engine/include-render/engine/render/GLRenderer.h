// The OpenGL ES 2.0 renderer behind the Director's draw hook.
//
// Draws the running scene into the current GL context: sprites and labels as
// textured quads batched by texture and state, draw-node polygons, clipping
// nodes through the stencil buffer (nested), scroll views through the scissor
// (nested views intersect), web views as plain panels, and the Director's
// fade overlay. The design rectangle is stretched to the viewport (exact fit).
// Each frame is walked twice: once to measure every quad, once to draw what
// can be seen (see setCulling); the pixels are those of drawing everything.
// drawSceneIfChanged paints only the pixels that differ from the frames the
// target already holds (damage), which is all a moving part of the screen
// costs; and when something new moves over a still, busy frame (a page, a
// prompt, a menu over the home), it copies the target once and draws the
// still frame from that copy, texel for pixel, instead of its quads.
//
// Rules:
//  - The GL context must be current whenever the renderer is created, draws,
//    reads back or is destroyed (destruction frees its GL objects).
//  - Textures are uploaded lazily at their first draw and again when their
//    generation changes; the renderer's handle is stored in the texture's
//    `backendHandle`. Uploads unused for a few seconds are freed. Labels are
//    drawn in tiles, only those that may be seen (see GLTextureCache::labelTile).
//  - When the context goes (a phone destroys it in the background), call
//    dropGLObjects(); the first draw in the next context makes everything again.
//    The copy of the target is one of those objects (a texture of the frame's
//    size, freed at the first frame that does not use it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Renderer.h"
#include "engine/Types.h"

namespace engine {

namespace detail {
class GLDrawState;
struct CopyCandidates;
}  // namespace detail

class GLRenderer : public Renderer {
public:
    GLRenderer();
    ~GLRenderer() override;
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    // Pixel size of the target. Until it is set the view's frame size is used.
    void setViewportSize(int width, int height);
    // Background of every frame (default opaque black).
    void setClearColor(const Color4F& c) { clear_ = c; }
    // Leaving out what cannot be seen (on by default): quads outside the
    // frame or their scroll view, quads that an opaque, axis-aligned quad
    // drawn later covers, and a full-screen opaque background of one colour,
    // which the clear paints instead. The pixels are the same either way.
    void setCulling(bool on) { culling_ = on; }

    // Pixels, inclusive, origin at the bottom left as GL counts them; empty
    // when x0 > x1.
    struct PixelBox {
        int x0, y0, x1, y1;
        bool empty() const { return x0 > x1 || y0 > y1; }
        long area() const { return empty() ? 0 : (long(x1) - x0 + 1) * (long(y1) - y0 + 1); }
    };

    // Draws the whole frame.
    void drawScene(Scene* scene, const GLView& view) override;
    // Draws the frame unless it would paint exactly the pixels of the last
    // frame drawn (the same quads, states and uploaded textures, which
    // happens when only something nobody sees moved); true when it drew.
    // It paints only the rectangle where the frame differs from the one the
    // target holds, which was drawn `targetAge` frames ago: 1 for a target
    // that keeps its pixels (off-screen, a preserved back buffer), n for a
    // swap chain's buffer of age n, 0 when unknown (everything is drawn).
    // Needs culling on (else everything is drawn).
    bool drawSceneIfChanged(Scene* scene, const GLView& view, int targetAge = 1);
    // The target no longer holds what was drawn (a new context or surface):
    // the next frame is drawn whole.
    void forgetTarget();

    // Forgets every GL object (programs, buffers, uploads) without a GL
    // call: the context that held them is gone or going, and their names
    // mean nothing in the next one. The next draw compiles the programs in
    // the context current then and uploads each picture and label afresh
    // from what the engine keeps (encoded pictures, label text), and draws
    // the whole frame.
    void dropGLObjects();
    // Makes the programs and buffers in the current context now rather than
    // at the first draw; false (logged once) when the context cannot.
    bool remakeGLObjects();

    // The current framebuffer as RGBA8, rows top-down, alpha forced to 255.
    // False (with one "GL: " line) when the read fails.
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;

    // Figures of the last drawScene (batching checks and benchmarks).
    struct FrameStats {
        unsigned drawCalls = 0;
        unsigned quads = 0;
        unsigned triangles = 0;
        unsigned uploads = 0;
        // Quads and shapes left out because an opaque one drawn later
        // covers them, and whether the background picture became the clear.
        unsigned culled = 0;
        bool clearedBackground = false;
        // Quads drawn around the part a later opaque quad covers.
        unsigned cut = 0;
        // Quads whose pixels came from the copy of an earlier frame.
        unsigned fromCopy = 0;
        // Pixels the quads drawn covered, each quad counted (within its
        // scissor, but overlaps counted again): the rasteriser's work.
        long painted = 0;
        // The pixels painted: the whole frame, or the damaged rectangle.
        PixelBox area{0, 0, -1, -1};
        // Label tiles held after the frame, and their texels' bytes.
        unsigned textTiles = 0;
        size_t textTileBytes = 0;
    };
    const FrameStats& getLastFrameStats() const { return stats_; }
    // Frames drawn since the renderer was made.
    unsigned long getFramesDrawn() const { return framesDrawn_; }

    // One quad drawn: where its notes lie in the frame record, the pixels it
    // may touch, and whether its texture already held its pixels.
    struct DrawnItem {
        uint32_t begin, end;
        PixelBox box;
        bool held;
    };

private:
    bool draw(Scene* scene, const GLView& view, bool onlyIfChanged, int targetAge);
    // How many of this frame's first quads can be drawn from a copy of an
    // earlier frame (copying the target now when it holds them), given what
    // the frame's notes (plan_) have in common with the copy's and the last
    // frame's.
    size_t useCopy(detail::CopyCandidates candidates, int w, int h, int targetAge);
    // Where this frame's quads differ from the last frame's (empty: nowhere).
    PixelBox damageSinceLast(const std::vector<uint32_t>& record, const std::vector<DrawnItem>& items, int w,
                             int h) const;

    std::unique_ptr<detail::GLDrawState> state_;
    int viewportW_ = 0, viewportH_ = 0;
    Color4F clear_{0.f, 0.f, 0.f, 1.f};
    bool culling_ = true;
    std::vector<uint32_t> lastRecord_;
    std::vector<DrawnItem> lastItems_;
    bool lastRecorded_ = false;
    // The damage of the frames drawn last, newest first (a swap chain's
    // older buffers miss all of them since they were drawn).
    std::vector<PixelBox> history_;
    // The notes of every quad of the last frame drawn, the clear under it,
    // and whether its quads paint most of it; the same for the frame the
    // target copy holds (none when empty).
    std::vector<uint32_t> plan_, lastPlan_;
    Color4F lastPlanClear_;
    bool lastPlanBusy_ = false;
    size_t lastShown_ = 0;
    std::vector<uint32_t> copyPlan_;
    Color4F copyClear_;
    int copyW_ = 0, copyH_ = 0;
    FrameStats stats_;
    unsigned long framesDrawn_ = 0;
};

// Writes RGBA8 pixels (rows top-down) as a PNG file, through a temporary
// file renamed into place. False, with one "PNG: " line, on failure.
bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace engine
