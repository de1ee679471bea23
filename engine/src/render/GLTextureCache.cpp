// GLTextureCache: pictures and label tiles as GL textures, uploaded when
// first drawn or changed, and what is learnt of pictures' pixels.
#include "GLTextureCache.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "core/detail/ImageDecode.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Texture.h"

namespace engine::detail {

namespace {

// Uploads unused for this many frames are freed (5 s at 60 frames a second).
constexpr unsigned long kUnusedFrames = 300;
// Pictures first needed in one frame are decoded on up to this many threads.
constexpr size_t kDecodeThreads = 6;

// The larger of two rectangles of wholly opaque texels: the run of whole
// opaque rows around the middle row, and the run of whole opaque columns
// around the middle column.
void opaqueCore(const uint8_t* px, int w, int h, PictureFacts& f) {
    auto rowOpaque = [&](int y) {
        const uint8_t* p = px + size_t(y) * size_t(w) * 4;
        for (int x = 0; x < w; ++x)
            if (p[size_t(x) * 4 + 3] != 255) return false;
        return true;
    };
    auto columnOpaque = [&](int x) {
        for (int y = 0; y < h; ++y)
            if (px[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] != 255) return false;
        return true;
    };
    long best = 0;
    if (rowOpaque(h / 2)) {
        int y0 = h / 2, y1 = h / 2 + 1;
        while (y0 > 0 && rowOpaque(y0 - 1)) --y0;
        while (y1 < h && rowOpaque(y1)) ++y1;
        best = long(w) * (y1 - y0);
        f.coreX0 = 0, f.coreX1 = w, f.coreY0 = y0, f.coreY1 = y1;
    }
    if (columnOpaque(w / 2)) {
        int x0 = w / 2, x1 = w / 2 + 1;
        while (x0 > 0 && columnOpaque(x0 - 1)) --x0;
        while (x1 < w && columnOpaque(x1)) ++x1;
        if (long(h) * (x1 - x0) > best) f.coreX0 = x0, f.coreX1 = x1, f.coreY0 = 0, f.coreY1 = h;
    }
}

}  // namespace

GLTextureCache::GLTextureCache(std::function<void()> beforeBind) : beforeBind_(std::move(beforeBind)) {}

GLTextureCache::~GLTextureCache() { deleteTextures(); }

void GLTextureCache::deleteTextures() {
    for (auto& kv : uploads_) {
        GLuint t = kv.first;
        glDeleteTextures(1, &t);
    }
    for (auto& label : labelTiles_)
        for (auto& tile : label.second.byKey) glDeleteTextures(1, &tile.second.tile.texture);
    uploads_.clear();
    labelTiles_.clear();
}

void GLTextureCache::forgetGLObjects() {
    uploads_.clear();
    // Label tiles are rasterised again from their labels' text when drawn.
    labelTiles_.clear();
    // Every picture uploads again: those once decoded ahead for nothing are
    // decoded ahead like the others.
    unused_.clear();
}

void GLTextureCache::beginFrame() {
    ++frame_;
    uploads = 0;
}

void GLTextureCache::endFrame() {
    releaseDecoded();
    dropUnusedTiles();
}

void GLTextureCache::collectUnused() {
    if (frame_ % 60 != 0) return;
    for (auto it = uploads_.begin(); it != uploads_.end();) {
        if (it->second.lastUsed + kUnusedFrames < frame_) {
            GLuint t = it->first;
            glDeleteTextures(1, &t);
            it = uploads_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = facts_.begin(); it != facts_.end();)
        it = it->second.lastUsed + kUnusedFrames < frame_ ? facts_.erase(it) : std::next(it);
}

GLuint GLTextureCache::lookup(const void* owner, uint32_t handle, uint32_t generation) {
    auto it = uploads_.find(handle);
    // The owner check guards against a handle freed and given to another
    // object since this one last drew.
    if (it == uploads_.end() || it->second.owner != owner || it->second.generation != generation) return 0;
    it->second.lastUsed = frame_;
    return handle;
}

void GLTextureCache::inkOf(LabelTile& tile) const {
    // Rows and columns with any coverage, widened by a texel each way: a
    // filtered sample reaches half a texel beyond its texel.
    const int w = tile.w, h = tile.h;
    int x0 = w, x1 = 0;
    tile.inkRows.clear();
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = &coverage_[size_t(y) * size_t(w)];
        int first = 0;
        while (first < w && row[first] == 0) ++first;
        if (first == w) continue;
        int last = w - 1;
        while (row[last] == 0) --last;
        x0 = std::min(x0, first), x1 = std::max(x1, last + 1);
        const int r0 = std::max(0, y - 1) + tile.y, r1 = std::min(h, y + 2) + tile.y;
        if (!tile.inkRows.empty() && tile.inkRows.back().second >= r0)
            tile.inkRows.back().second = r1;
        else
            tile.inkRows.emplace_back(r0, r1);
    }
    tile.inkX0 = std::max(0, x0 - 1) + tile.x;
    tile.inkX1 = std::min(w, x1 + 1) + tile.x;
}

GLuint GLTextureCache::createTexture(GLuint existing, GLenum format, int w, int h, const uint8_t* data) {
    beforeBind_();
    GLuint tex = existing;
    if (!tex) glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // Filtering one clamped texel gives that texel: read it once instead of
    // four times (a veil of one colour costs the rasteriser 0.75 of itself).
    const GLint filter = w == 1 && h == 1 ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), w, h, 0, format, GL_UNSIGNED_BYTE, data);
    if (glGetError() != GL_NO_ERROR) {
        engine::log("GL: cannot upload a %dx%d texture", w, h);
        glDeleteTextures(1, &tex);
        return 0;
    }
    ++uploads;
    return tex;
}

GLuint GLTextureCache::upload(const void* owner, uint32_t generation, GLuint existing, GLenum format, int w,
                              int h, const uint8_t* data) {
    auto it = uploads_.find(existing);
    const bool reuse = existing && it != uploads_.end() && it->second.owner == owner;
    GLuint tex = createTexture(reuse ? existing : 0, format, w, h, data);
    if (!tex) {
        if (reuse) uploads_.erase(existing);
        return 0;
    }
    uploads_[tex] = Upload{owner, generation, frame_};
    return tex;
}

GLuint GLTextureCache::textureFor(Texture2D* t) {
    if (!t || t->getPixelsWide() <= 0 || t->getPixelsHigh() <= 0) return 0;
    if (GLuint tex = lookup(t, t->backendHandle, t->generation)) return tex;
    const size_t n = size_t(t->getPixelsWide()) * size_t(t->getPixelsHigh());
    // A picture nobody reads on the CPU is decoded for the upload alone,
    // premultiplied where it was decoded, and let go once GL has it.
    std::vector<uint8_t> px;
    auto decoded = decoded_.find(t);
    if (decoded != decoded_.end()) {
        px = std::move(decoded->second);
        decoded_.erase(decoded);
    } else if (!t->decodePixels(px)) {
        return 0;
    }
    if (px.size() < n * 4) return 0;
    learnFacts(t, px);
    premultiplyAlpha(px.data(), n);
    unused_.erase(t);
    // A picture of one texel repeated uploads as that texel: filtering gives
    // the same colour everywhere, without reading a large texture.
    const PictureFacts* facts = knownFacts(t);
    const bool one = facts && facts->same;
    GLuint tex = upload(t, t->generation, t->backendHandle, GL_RGBA, one ? 1 : t->getPixelsWide(),
                        one ? 1 : t->getPixelsHigh(), px.data());
    t->backendHandle = tex;
    return tex;
}

int GLTextureCache::labelTileColumns(int pictureWidth) const {
    // Room for the border on both sides.
    return std::max(1, std::min(pictureWidth, maxTextureSize_ - 2));
}

const GLTextureCache::LabelTile* GLTextureCache::labelTile(Label* label, int column, int band, int pictureW,
                                                           int pictureH) {
    if (!label || pictureW <= 0 || pictureH <= 0) return nullptr;
    Tiles& tiles = labelTiles_[label];
    if (tiles.generation != label->getBitmapGeneration()) {
        for (auto& kv : tiles.byKey) glDeleteTextures(1, &kv.second.tile.texture);
        tiles.byKey.clear();
        tiles.generation = label->getBitmapGeneration();
    }
    const int columns = labelTileColumns(pictureW);
    tiles.single = pictureW <= columns && pictureH <= kLabelTileRows;
    const uint64_t key = uint64_t(uint32_t(band)) << 32 | uint32_t(column);
    auto it = tiles.byKey.find(key);
    if (it != tiles.byKey.end()) {
        it->second.lastUsed = frame_;
        return &it->second.tile;
    }
    // The tile's texels and a border of one from each neighbour.
    const int x0 = std::max(0, column * columns - 1), y0 = std::max(0, band * kLabelTileRows - 1);
    const int x1 = std::min(pictureW, (column + 1) * columns + 1);
    const int y1 = std::min(pictureH, (band + 1) * kLabelTileRows + 1);
    if (x0 >= x1 || y0 >= y1) return nullptr;
    const int w = x1 - x0, h = y1 - y0;
    label->rasterize(x0, y0, w, h, coverage_);
    const size_t n = size_t(w) * size_t(h);
    if (coverage_.size() < n) return nullptr;
    LabelTile tile{0, x0, y0, w, h, 0, 0, {}};
    inkOf(tile);
    // White at the glyph coverage, premultiplied: (c, c, c, c).
    scratch_.resize(n * 2);
    for (size_t i = 0; i < n; ++i) scratch_[i * 2] = scratch_[i * 2 + 1] = coverage_[i];
    GLuint tex = createTexture(0, GL_LUMINANCE_ALPHA, w, h, scratch_.data());
    // Scratch space of a long label's band is not kept between frames.
    if (n > size_t(1) << 20) {
        std::vector<uint8_t>().swap(scratch_);
        std::vector<uint8_t>().swap(coverage_);
    }
    if (!tex) return nullptr;
    tile.texture = tex;
    auto& entry = tiles.byKey[key];
    entry = Tiles::Entry{std::move(tile), frame_};
    return &entry.tile;
}

const GLTextureCache::LabelTile* GLTextureCache::uploadedTile(Label* label, int column, int band) {
    auto it = labelTiles_.find(label);
    if (!label || it == labelTiles_.end() || it->second.generation != label->getBitmapGeneration())
        return nullptr;
    auto tile = it->second.byKey.find(uint64_t(uint32_t(band)) << 32 | uint32_t(column));
    if (tile == it->second.byKey.end()) return nullptr;
    tile->second.lastUsed = frame_;
    return &tile->second.tile;
}

void GLTextureCache::labelTileUse(unsigned& tiles, size_t& bytes) const {
    tiles = 0;
    bytes = 0;
    for (const auto& label : labelTiles_)
        for (const auto& t : label.second.byKey) {
            ++tiles;
            bytes += size_t(t.second.tile.w) * size_t(t.second.tile.h) * 2;
        }
}

void GLTextureCache::dropUnusedTiles() {
    for (auto it = labelTiles_.begin(); it != labelTiles_.end();) {
        Tiles& tiles = it->second;
        // A label of one tile waits like a picture; the tiles of a longer one
        // go as soon as a frame leaves them out.
        const unsigned long keep = tiles.single ? kUnusedFrames : 0;
        for (auto t = tiles.byKey.begin(); t != tiles.byKey.end();) {
            if (t->second.lastUsed + keep < frame_) {
                glDeleteTextures(1, &t->second.tile.texture);
                t = tiles.byKey.erase(t);
            } else {
                ++t;
            }
        }
        it = tiles.byKey.empty() ? labelTiles_.erase(it) : std::next(it);
    }
}

void GLTextureCache::decodeAhead(const std::vector<Texture2D*>& pictures) {
    struct Job {
        Texture2D* texture;
        std::vector<uint8_t>* pixels;
    };
    std::vector<Job> jobs;
    for (Texture2D* t : pictures) {
        if (!t || t->hasPixels() || t->getPixelsWide() <= 0 || t->getPixelsHigh() <= 0) continue;
        // Uploaded already, or decoded ahead once for nothing (covered, say):
        // left to the frame's own decode when it is really drawn.
        auto up = uploads_.find(t->backendHandle);
        if (up != uploads_.end() && up->second.owner == t && up->second.generation == t->generation) continue;
        if (unused_.count(t)) continue;
        std::vector<uint8_t>& slot = decoded_[t];
        if (slot.empty() &&
            std::none_of(jobs.begin(), jobs.end(), [t](const Job& j) { return j.texture == t; }))
            jobs.push_back(Job{t, &slot});
    }
    if (jobs.empty()) return;
    // Each worker fills the slots of its own pictures; nothing is inserted
    // into the map meanwhile, so the slots stay put.
    std::atomic<size_t> next{0};
    auto work = [&jobs, &next] {
        for (size_t i; (i = next++) < jobs.size();) jobs[i].texture->decodePixels(*jobs[i].pixels);
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t helpers = std::min<size_t>(std::min(jobs.size(), size_t(cores)), kDecodeThreads) - 1;
    std::vector<std::thread> threads;
    for (size_t i = 0; i < helpers; ++i) {
        try {
            threads.emplace_back(work);
        } catch (const std::exception&) {
            break;  // fewer helpers; this thread decodes the rest
        }
    }
    work();
    for (std::thread& t : threads) t.join();
}

void GLTextureCache::releaseDecoded() {
    for (auto& kv : decoded_) unused_.insert(kv.first);
    decoded_.clear();
}

const PictureFacts* GLTextureCache::knownFacts(Texture2D* t) {
    if (!t) return nullptr;
    auto it = facts_.find(t);
    if (it == facts_.end() || it->second.generation != t->generation) return nullptr;
    it->second.lastUsed = frame_;
    return &it->second.facts;
}

const PictureFacts* GLTextureCache::pictureFacts(Texture2D* t) {
    if (const PictureFacts* known = knownFacts(t)) return known;
    if (!t) return nullptr;
    // A picture nobody reads on the CPU is decoded here for this frame's
    // upload too (which takes the pixels), not kept.
    const std::vector<uint8_t>* pixels = nullptr;
    if (t->hasPixels()) {
        pixels = &t->getPixels();
    } else {
        std::vector<uint8_t>& decoded = decoded_[t];
        if (decoded.empty() && !t->decodePixels(decoded)) {
            decoded_.erase(t);
            return nullptr;
        }
        pixels = &decoded;
    }
    learnFacts(t, *pixels);
    return knownFacts(t);
}

void GLTextureCache::learnFacts(Texture2D* t, const std::vector<uint8_t>& px) {
    auto known = facts_.find(t);
    if (known != facts_.end() && known->second.generation == t->generation) return;
    const size_t n = size_t(t->getPixelsWide()) * size_t(t->getPixelsHigh());
    if (n == 0 || px.size() < n * 4) return;
    PictureFacts f;
    f.opaque = true;
    bool uniform = true;
    const uint8_t r = px[0], g = px[1], b = px[2];
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = &px[i * 4];
        if (p[3] != 255) {
            f.opaque = false;
            break;
        }
        uniform = uniform && p[0] == r && p[1] == g && p[2] == b;
    }
    f.uniform = f.opaque && uniform;
    f.colour = Color4B(r, g, b, 255);
    f.same = f.uniform;
    if (!f.opaque) {
        uint32_t first = 0;
        std::memcpy(&first, px.data(), 4);
        f.same = true;
        for (size_t i = 1; i < n && f.same; ++i) {
            uint32_t texel = 0;
            std::memcpy(&texel, &px[i * 4], 4);
            f.same = texel == first;
        }
    }
    const int w = t->getPixelsWide(), h = t->getPixelsHigh();
    if (f.opaque) {
        f.coreX1 = w, f.coreY1 = h;
    } else {
        opaqueCore(px.data(), w, h, f);
    }
    facts_[t] = Facts{RefPtr<Texture2D>(t), t->generation, frame_, f};
}

GLuint GLTextureCache::uploaded(Texture2D* t) { return t ? lookup(t, t->backendHandle, t->generation) : 0; }

}  // namespace engine::detail
