// GLDrawState: the GL side of the renderer: program, batch, stencil and
// scissor stacks, the copy of the target, and the textures (GLTextureCache,
// reached through textures()). SceneWalker walks the scene and feeds it.
//
// Geometry arrives in world design points with premultiplied colours; it is
// batched until the texture or a GL state changes (alpha test, stencil,
// scissor), then drawn with one glDrawElements.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

#include "GLTextureCache.h"
#include "engine/Types.h"

namespace engine::detail {

struct Vertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
};

// Premultiplied colour of (r, g, b) in 0..1 at alpha 0..1.
Color4B premultiplied(float r, float g, float b, float a);

// Pixels, origin at the bottom left, as GL counts them.
struct PixelRect {
    int x, y, w, h;
};
// The scissor box of a world design rectangle (not yet intersected).
PixelRect scissorPixels(const Rect& designRect, int viewportW, int viewportH, const Size& design);

class GLDrawState {
public:
    GLDrawState() = default;
    ~GLDrawState();
    GLDrawState(const GLDrawState&) = delete;
    GLDrawState& operator=(const GLDrawState&) = delete;

    // Compiles the program and creates buffers; false (logged once) when the
    // context cannot.
    bool init();
    // Lets go of every GL name without a GL call (their context is gone):
    // init() starts afresh, and every picture and label uploads again. What
    // is known of pictures' pixels stays.
    void forgetGLObjects();

    // Starts a frame that paints only `area` (pixels; the whole viewport when
    // null): the clear and every draw are scissored to it, and what lies
    // outside keeps the pixels the target already holds. The colour is
    // cleared unless the frame paints every pixel of the area opaquely
    // anyway, the stencil only for a frame that clips.
    void beginFrame(int viewportW, int viewportH, const Size& design, const Color4F& clear,
                    const PixelRect* area = nullptr, bool clearColour = true, bool clearStencil = true);
    void endFrame();

    // The pictures' and labels' textures.
    GLTextureCache& textures() { return textures_; }
    GLuint whiteTexture() const { return white_; }

    // A quad: corners bottom-left, bottom-right, top-right, top-left; uv of
    // the bottom-left and top-right corners. `opaque`: every fragment it
    // makes has alpha 1, so it is drawn without blending (same pixels, less
    // work for the rasteriser).
    void quad(GLuint tex, const Vec2 corners[4], float u0, float v0, float u1, float v1, Color4B c,
              bool opaque = false);
    // Untextured triangles (index triples into `points`).
    void triangles(const std::vector<Vec2>& points, const std::vector<uint32_t>& indices, Color4B c,
                   bool opaque = false);
    // The whole design rectangle.
    void fullScreen(Color4B c);

    // Texels with alpha at or below this are discarded (stencil drawing of
    // pictures); negative turns the test off.
    void setAlphaDiscard(float threshold);

    // Stencil clipping, nestable. Between beginStencil and the matching
    // beginClipped, geometry only marks the stencil; after beginClipped it is
    // drawn inside the clip. endClip starts the undo pass: when it returns
    // true, draw the same stencil geometry again; then call finishClip.
    void beginStencil(bool inverted);
    void beginClipped();
    bool endClip();
    void finishClip();

    // Scissor for a world design rectangle, intersected with the current one.
    void pushScissor(const Rect& designRect);
    // The same for a rectangle of pixels.
    void pushScissor(const PixelRect& pixels);
    void popScissor();

    void flush();

    // Copies the pixels the target holds into a texture of its size, sampled
    // nearest: a quad over the whole viewport showing it paints exactly those
    // pixels again. False (logged once) when GL cannot copy them.
    bool copyTarget(int width, int height);
    GLuint targetCopy() const { return copy_; }
    // Frees the copy's texture (the context must be current).
    void dropTargetCopy();

    unsigned drawCalls = 0, quads = 0, triangleCount = 0;

private:
    struct Clip {
        bool inverted;
    };
    GLuint link(const char* fragmentShader);
    void setTexture(GLuint tex);
    void setBlending(bool on);
    void setPlain(bool plain);
    void reserve(size_t vertices);
    void applyScissor();

    GLuint copy_ = 0;
    int copyW_ = 0, copyH_ = 0;
    bool copyFailed_ = false;
    GLuint program_ = 0, plainProgram_ = 0, discardProgram_ = 0, vbo_ = 0, ibo_ = 0, white_ = 0;
    GLint uPlainScale_ = -1, uPlainTex_ = -1;
    // The plain program (no vertex colour) is in use.
    bool plain_ = false;
    GLint aPos_ = -1, aUv_ = -1, aColor_ = -1, uScale_ = -1, uTex_ = -1;
    GLint uDiscardScale_ = -1, uDiscardTex_ = -1, uAlphaMin_ = -1;
    bool ready_ = false;
    bool failed_ = false;
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
    GLuint currentTex_ = 0;
    float alphaMin_ = -1.f;
    Size design_;
    int vpW_ = 0, vpH_ = 0;
    std::vector<Clip> clips_;
    int stencilDepth_ = 0;
    std::vector<PixelRect> scissors_;
    // What this frame paints; `partial_` when it is less than the viewport.
    PixelRect area_{0, 0, 0, 0};
    bool partial_ = false;
    bool blending_ = true;
    // An upload binds its own texture: what is batched is drawn first.
    GLTextureCache textures_{[this] {
        flush();
        currentTex_ = 0;
    }};
};

}  // namespace engine::detail
