// GLDrawState: the GL side of the renderer — program, batch, textures,
// stencil and scissor stacks. GLRenderer walks the scene and feeds it.
//
// Geometry arrives in world design points with premultiplied colours; it is
// batched until the texture or a GL state changes (alpha test, stencil,
// scissor), then drawn with one glDrawElements.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/Ref.h"
#include "engine/Texture.h"
#include "engine/Types.h"

namespace engine {
class Texture2D;
class Label;
}  // namespace engine

namespace engine::detail {

struct Vertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
};

// Premultiplied colour of (r, g, b) in 0..1 at alpha 0..1.
Color4B premultiplied(float r, float g, float b, float a);

// What a picture's pixels allow a renderer to assume.
struct PictureFacts {
    bool opaque = false;   // every texel has alpha 255
    bool uniform = false;  // opaque, and every texel is `colour`
    Color4B colour;
    // Every texel the same, alpha included (a veil of one colour): one texel
    // samples exactly as the whole picture does.
    bool same = false;
    // A large rectangle of texels that all have alpha 255 (columns x0 to x1,
    // rows y0 to y1 counted from the top, exclusive ends; empty when
    // x0 >= x1): the whole picture when opaque, else, say, a picture with
    // rounded corners without its top and bottom rows of corners.
    int coreX0 = 0, coreY0 = 0, coreX1 = 0, coreY1 = 0;
};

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

    // GL texture for the picture, uploaded when new or changed; 0 when there
    // is nothing to draw.
    GLuint textureFor(Texture2D* texture);

    // A label's picture is drawn in tiles: bands of kLabelTileRows rows,
    // split into columns where it is wider than GL allows. Each tile is
    // rasterised and uploaded when first drawn, with a border of one texel
    // from its neighbours so that filtering across a seam samples what one
    // picture would; a tile left undrawn in a frame is dropped at its end
    // (a label of one tile is kept like a picture), so a label costs memory
    // for what is shown, however long.
    static constexpr int kLabelTileRows = 1024;
    // Columns of a tile: the picture's width, or what GL can hold.
    int labelTileColumns(int pictureWidth) const;
    struct LabelTile {
        GLuint texture;
        int x, y, w, h;  // the picture's texels the texture holds
        // Where sampling it may give more than nothing: the columns inkX0 to
        // inkX1 and the bands of rows in inkRows (picture texels, exclusive
        // ends), a texel beyond the glyphs' coverage each way for filtering.
        // No bands: the tile is blank.
        int inkX0 = 0, inkX1 = 0;
        std::vector<std::pair<int, int>> inkRows;
    };
    // Tile (column, band) of the label's picture (pictureW x pictureH),
    // uploaded when missing; null when it cannot be.
    const LabelTile* labelTile(Label* label, int column, int band, int pictureW, int pictureH);
    GLuint whiteTexture() const { return white_; }
    // Facts of the picture's pixels, learnt once per picture and generation;
    // null while its pixels are not at hand.
    const PictureFacts* pictureFacts(Texture2D* texture);
    // The facts already learnt (at an upload or by pictureFacts), without
    // decoding anything; null when none are known for this generation.
    const PictureFacts* knownFacts(Texture2D* texture);
    // Decodes, on a few threads at once, the pictures among these that are
    // not uploaded yet, for pictureFacts and the uploads of this frame to
    // take.
    void decodeAhead(const std::vector<Texture2D*>& pictures);
    // Lets go of what decodeAhead decoded that no quad drew (endFrame does
    // it too), and remembers not to decode those ahead again.
    void releaseDecoded();
    // The GL texture already holding the picture's / bitmap's current
    // pixels, or 0 when drawing it would upload.
    GLuint uploaded(Texture2D* texture);
    const LabelTile* uploadedTile(Label* label, int column, int band);
    // Label tiles held, and the bytes of their texels.
    void labelTileUse(unsigned& tiles, size_t& bytes) const;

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

    unsigned drawCalls = 0, quads = 0, triangleCount = 0, uploads = 0;

private:
    struct Upload {
        const void* owner;
        uint32_t generation;
        unsigned long lastUsed;
    };
    struct Clip {
        bool inverted;
    };
    GLuint link(const char* fragmentShader);
    GLuint upload(const void* owner, uint32_t generation, GLuint existing, GLenum format, int w, int h,
                  const uint8_t* data);
    // The GL side of an upload: into `existing` when given, else a new
    // texture; 0 (logged) when GL refuses it.
    GLuint createTexture(GLuint existing, GLenum format, int w, int h, const uint8_t* data);
    // Where the tile's coverage (coverage_, just rasterised) has ink.
    void inkOf(LabelTile& tile) const;
    // Frees the tiles of labels that this frame did not draw.
    void dropUnusedTiles();
    GLuint lookup(const void* owner, uint32_t handle, uint32_t generation);
    void setTexture(GLuint tex);
    void setBlending(bool on);
    void setPlain(bool plain);
    void learnFacts(Texture2D* texture, const std::vector<uint8_t>& straightPixels);
    void reserve(size_t vertices);
    void collectUnused();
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
    std::unordered_map<GLuint, Upload> uploads_;
    unsigned long frame_ = 0;
    std::vector<uint8_t> scratch_;
    // Straight pixels decoded for a picture's facts, waiting for its upload
    // in the same frame.
    std::unordered_map<const Texture2D*, std::vector<uint8_t>> decoded_;
    // Pictures decoded ahead that no quad then drew: not decoded ahead again.
    std::unordered_set<const Texture2D*> unused_;
    struct Facts {
        RefPtr<Texture2D> hold;  // the key stays this picture's while it is here
        uint32_t generation;
        unsigned long lastUsed;
        PictureFacts facts;
    };
    std::unordered_map<const Texture2D*, Facts> facts_;
    struct Tiles {
        uint32_t generation = 0;
        bool single = true;  // the picture is one tile
        struct Entry {
            LabelTile tile;
            unsigned long lastUsed;
        };
        std::unordered_map<uint64_t, Entry> byKey;  // band << 32 | column
    };
    std::unordered_map<const Label*, Tiles> labelTiles_;
    std::vector<uint8_t> coverage_;
    int maxTextureSize_ = 2048;
};

}  // namespace engine::detail
