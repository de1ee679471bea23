// GLTextureCache: the renderer's textures. Pictures upload by owner and
// generation and go when unused for a while; what their pixels allow (opaque,
// one colour, an opaque core) is learnt once; pictures a frame will need are
// decoded ahead on a few threads; labels upload in tiles, with the bands where
// they have ink. GLDrawState owns it and draws with what it hands out.
#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <functional>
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

class GLTextureCache {
public:
    // `beforeBind` runs before an upload binds a texture of its own: the
    // owner draws what it has batched and forgets which texture it bound.
    explicit GLTextureCache(std::function<void()> beforeBind);
    // Frees every texture it holds (the context must be current).
    ~GLTextureCache();
    GLTextureCache(const GLTextureCache&) = delete;
    GLTextureCache& operator=(const GLTextureCache&) = delete;

    // The largest texture GL takes (2048 until told).
    void setMaxTextureSize(int size) { maxTextureSize_ = size; }
    // Frees every picture's and tile's texture now.
    void deleteTextures();
    // Lets go of every texture name without a GL call (their context is
    // gone): every picture and label uploads again. What is known of
    // pictures' pixels stays.
    void forgetGLObjects();
    // A frame starts: what is used from now on is stamped with it.
    void beginFrame();
    // The frame's end: lets go of what was decoded ahead and not drawn,
    // and of the label tiles the frame did not draw.
    void endFrame();
    // Every 60 frames: frees the uploads, and forgets the facts, that no
    // frame has used for 300 frames (5 s at 60 frames a second).
    void collectUnused();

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

    // Textures uploaded since the frame began (pictures and label tiles).
    unsigned uploads = 0;

private:
    struct Upload {
        const void* owner;
        uint32_t generation;
        unsigned long lastUsed;
    };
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
    void learnFacts(Texture2D* texture, const std::vector<uint8_t>& straightPixels);

    std::function<void()> beforeBind_;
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
