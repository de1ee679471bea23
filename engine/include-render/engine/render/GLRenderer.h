// The OpenGL ES 2.0 renderer behind the Director's draw hook.
//
// Draws the running scene into the current GL context: sprites and labels as
// textured quads batched by texture and state, draw-node polygons, clipping
// nodes through the stencil buffer (nested), scroll views through the scissor
// (nested views intersect), web views as plain panels, and the Director's
// fade overlay. The design rectangle is stretched to the viewport (exact fit).
// Each frame is walked twice: once to measure every quad, once to draw what
// can be seen (see setCulling); the pixels are those of drawing everything.
//
// Rules:
//  - The GL context must be current whenever the renderer is created, draws,
//    reads back or is destroyed (destruction frees its GL objects).
//  - Textures are uploaded lazily at their first draw and again when their
//    generation changes; the renderer's handle is stored in the texture's
//    `backendHandle`. Uploads unused for a few seconds are freed. Labels are
//    drawn in tiles, only those that may be seen (see GLDrawState::labelTile).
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
}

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

    void drawScene(Scene* scene, const GLView& view) override;
    // Draws the frame unless it would paint exactly the pixels of the last
    // frame drawn (the same quads, states and uploaded textures, which
    // happens when only something nobody sees moved); true when it drew.
    // Needs culling on; the target must still hold that last frame.
    bool drawSceneIfChanged(Scene* scene, const GLView& view);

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
        // Label tiles held after the frame, and their texels' bytes.
        unsigned textTiles = 0;
        size_t textTileBytes = 0;
    };
    const FrameStats& getLastFrameStats() const { return stats_; }
    // Frames drawn since the renderer was made.
    unsigned long getFramesDrawn() const { return framesDrawn_; }

private:
    bool draw(Scene* scene, const GLView& view, bool onlyIfChanged);

    std::unique_ptr<detail::GLDrawState> state_;
    int viewportW_ = 0, viewportH_ = 0;
    Color4F clear_{0.f, 0.f, 0.f, 1.f};
    bool culling_ = true;
    std::vector<uint32_t> lastRecord_;
    bool lastRecorded_ = false;
    FrameStats stats_;
    unsigned long framesDrawn_ = 0;
};

// Writes RGBA8 pixels (rows top-down) as a PNG file, through a temporary
// file renamed into place. False, with one "PNG: " line, on failure.
bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace engine
