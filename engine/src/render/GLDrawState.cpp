// GL program, batching, lazy texture uploads, stencil and scissor stacks.
#include "GLDrawState.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <thread>

#include "GLCheck.h"
#include "core/detail/ImageDecode.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Texture.h"

namespace engine::detail {

namespace {

const char* kVertexShader = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
attribute vec4 a_color;
uniform vec2 u_scale;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    gl_Position = vec4(a_pos * u_scale - 1.0, 0.0, 1.0);
    v_uv = a_uv;
    v_color = a_color;
}
)";

// Everything but stencil marks of pictures: no discard, which would cost the
// software rasteriser its early depth-stencil path on every fragment.
const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_tex;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    gl_FragColor = texture2D(u_tex, v_uv) * v_color;
}
)";

// Quads of white at full opacity (most pictures): the colour would multiply
// by one, so the fragments skip it and its interpolation.
const char* kPlainFragmentShader = R"(
precision mediump float;
uniform sampler2D u_tex;
varying vec2 v_uv;
void main() {
    gl_FragColor = texture2D(u_tex, v_uv);
}
)";

// Stencil marks of pictures: texels at or below the threshold mark nothing.
const char* kDiscardFragmentShader = R"(
precision mediump float;
uniform sampler2D u_tex;
uniform float u_alphaMin;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    vec4 c = texture2D(u_tex, v_uv) * v_color;
    if (c.a <= u_alphaMin) discard;
    gl_FragColor = c;
}
)";

// Attribute slots shared by both programs, so one vertex layout serves both.
constexpr GLuint kPosSlot = 0, kUvSlot = 1, kColorSlot = 2;

// Uploads unused for this many frames are freed (5 s at 60 frames a second).
constexpr unsigned long kUnusedFrames = 300;
// Pictures first needed in one frame are decoded on up to this many threads.
constexpr size_t kDecodeThreads = 6;
// A batch is drawn before its 16-bit indices would run out.
constexpr size_t kMaxBatchVertices = 65000;

GLuint compile(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[512] = {0};
        glGetShaderInfoLog(s, sizeof info, nullptr, info);
        engine::log("GL: shader does not compile: %s", info);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

uint8_t unit(float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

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

bool checkGLError(const char* call, const char* file, int line) {
    GLenum e = glGetError();
    if (e == GL_NO_ERROR) return true;
    engine::log("GL: error 0x%04x after %s (%s:%d)", unsigned(e), call, file, line);
    return false;
}

Color4B premultiplied(float r, float g, float b, float a) {
    a = std::clamp(a, 0.f, 1.f);
    return Color4B(unit(r * a), unit(g * a), unit(b * a), unit(a));
}

GLDrawState::~GLDrawState() {
    for (auto& kv : uploads_) {
        GLuint t = kv.first;
        glDeleteTextures(1, &t);
    }
    for (auto& label : labelTiles_)
        for (auto& tile : label.second.byKey) glDeleteTextures(1, &tile.second.tile.texture);
    if (white_) glDeleteTextures(1, &white_);
    if (copy_) glDeleteTextures(1, &copy_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (program_) glDeleteProgram(program_);
    if (plainProgram_) glDeleteProgram(plainProgram_);
    if (discardProgram_) glDeleteProgram(discardProgram_);
}

GLuint GLDrawState::link(const char* fragment) {
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, kPosSlot, "a_pos");
    glBindAttribLocation(program, kUvSlot, "a_uv");
    glBindAttribLocation(program, kColorSlot, "a_color");
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[512] = {0};
        glGetProgramInfoLog(program, sizeof info, nullptr, info);
        engine::log("GL: program does not link: %s", info);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

bool GLDrawState::init() {
    if (ready_) return true;
    if (failed_) return false;
    failed_ = true;
    program_ = link(kFragmentShader);
    plainProgram_ = link(kPlainFragmentShader);
    discardProgram_ = link(kDiscardFragmentShader);
    if (!program_ || !plainProgram_ || !discardProgram_) return false;
    uPlainScale_ = glGetUniformLocation(plainProgram_, "u_scale");
    uPlainTex_ = glGetUniformLocation(plainProgram_, "u_tex");
    aPos_ = GLint(kPosSlot);
    aUv_ = GLint(kUvSlot);
    aColor_ = GLint(kColorSlot);
    uScale_ = glGetUniformLocation(program_, "u_scale");
    uTex_ = glGetUniformLocation(program_, "u_tex");
    uDiscardScale_ = glGetUniformLocation(discardProgram_, "u_scale");
    uDiscardTex_ = glGetUniformLocation(discardProgram_, "u_tex");
    uAlphaMin_ = glGetUniformLocation(discardProgram_, "u_alphaMin");
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    if (maxTexture >= 64) maxTextureSize_ = maxTexture;

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    if (!checkGLError("renderer set-up", __FILE__, __LINE__)) return false;
    failed_ = false;
    ready_ = true;
    return true;
}

void GLDrawState::forgetGLObjects() {
    uploads_.clear();
    // Label tiles are rasterised again from their labels' text when drawn.
    labelTiles_.clear();
    // Every picture uploads again: those once decoded ahead for nothing are
    // decoded ahead like the others.
    unused_.clear();
    program_ = plainProgram_ = discardProgram_ = vbo_ = ibo_ = white_ = copy_ = 0;
    copyW_ = copyH_ = 0;
    copyFailed_ = false;
    currentTex_ = 0;
    ready_ = failed_ = false;
}

void GLDrawState::beginFrame(int viewportW, int viewportH, const Size& design, const Color4F& clear,
                             const PixelRect* area, bool clearColour, bool clearStencil) {
    ++frame_;
    drawCalls = quads = triangleCount = uploads = 0;
    vpW_ = viewportW;
    vpH_ = viewportH;
    design_ = design;
    clips_.clear();
    scissors_.clear();
    stencilDepth_ = 0;
    alphaMin_ = -1.f;
    currentTex_ = 0;
    vertices_.clear();
    indices_.clear();
    area_ = area ? *area : PixelRect{0, 0, vpW_, vpH_};
    partial_ = area_.x > 0 || area_.y > 0 || area_.x + area_.w < vpW_ || area_.y + area_.h < vpH_;

    glViewport(0, 0, vpW_, vpH_);
    applyScissor();
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClearStencil(0);
    // Clears cost the rasteriser a pass over their pixels: only what the
    // frame needs (the depth buffer is never used; the stencil is cleared
    // with it, which is quicker than alone). They honour the scissor: a
    // partial frame clears only its area.
    const GLbitfield bits = (clearColour ? GL_COLOR_BUFFER_BIT : 0) |
                            (clearStencil ? GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : 0);
    if (bits) glClear(bits);
    glEnable(GL_BLEND);
    blending_ = true;
    // Colours are premultiplied (textures at upload, vertex colours here).
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    const float scaleX = design_.width > 0 ? 2.f / design_.width : 0.f;
    const float scaleY = design_.height > 0 ? 2.f / design_.height : 0.f;
    glUseProgram(discardProgram_);
    glUniform2f(uDiscardScale_, scaleX, scaleY);
    glUniform1i(uDiscardTex_, 0);
    glUseProgram(plainProgram_);
    glUniform2f(uPlainScale_, scaleX, scaleY);
    glUniform1i(uPlainTex_, 0);
    glUseProgram(program_);
    glUniform2f(uScale_, scaleX, scaleY);
    glUniform1i(uTex_, 0);
    plain_ = false;
    glActiveTexture(GL_TEXTURE0);
}

void GLDrawState::endFrame() {
    flush();
    releaseDecoded();
    dropUnusedTiles();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    if (frame_ % 60 == 0) {
        collectUnused();
        for (auto it = facts_.begin(); it != facts_.end();)
            it = it->second.lastUsed + kUnusedFrames < frame_ ? facts_.erase(it) : std::next(it);
    }
    checkGLError("frame", __FILE__, __LINE__);
}

void GLDrawState::collectUnused() {
    for (auto it = uploads_.begin(); it != uploads_.end();) {
        if (it->second.lastUsed + kUnusedFrames < frame_) {
            GLuint t = it->first;
            glDeleteTextures(1, &t);
            it = uploads_.erase(it);
        } else {
            ++it;
        }
    }
}

GLuint GLDrawState::lookup(const void* owner, uint32_t handle, uint32_t generation) {
    auto it = uploads_.find(handle);
    // The owner check guards against a handle freed and given to another
    // object since this one last drew.
    if (it == uploads_.end() || it->second.owner != owner || it->second.generation != generation) return 0;
    it->second.lastUsed = frame_;
    return handle;
}

bool GLDrawState::copyTarget(int w, int h) {
    if (w <= 0 || h <= 0 || copyFailed_) return false;
    flush();
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    const bool fresh = !copy_ || copyW_ != w || copyH_ != h;
    if (fresh) {
        dropTargetCopy();
        glGenTextures(1, &copy_);
    }
    glBindTexture(GL_TEXTURE_2D, copy_);
    currentTex_ = 0;
    if (fresh) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // A target without alpha can only be copied without it.
        glCopyTexImage2D(GL_TEXTURE_2D, 0, alphaBits > 0 ? GL_RGBA : GL_RGB, 0, 0, w, h, 0);
    } else {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
    }
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        if (!copyFailed_) engine::log("GL: cannot copy the frame (error 0x%04x)", unsigned(e));
        copyFailed_ = true;
        dropTargetCopy();
        return false;
    }
    copyW_ = w, copyH_ = h;
    return true;
}

void GLDrawState::dropTargetCopy() {
    if (copy_) glDeleteTextures(1, &copy_);
    copy_ = 0;
    copyW_ = copyH_ = 0;
}

void GLDrawState::inkOf(LabelTile& tile) const {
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

GLuint GLDrawState::createTexture(GLuint existing, GLenum format, int w, int h, const uint8_t* data) {
    flush();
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
    currentTex_ = 0;
    if (glGetError() != GL_NO_ERROR) {
        engine::log("GL: cannot upload a %dx%d texture", w, h);
        glDeleteTextures(1, &tex);
        return 0;
    }
    ++uploads;
    return tex;
}

GLuint GLDrawState::upload(const void* owner, uint32_t generation, GLuint existing, GLenum format, int w,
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

GLuint GLDrawState::textureFor(Texture2D* t) {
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

int GLDrawState::labelTileColumns(int pictureWidth) const {
    // Room for the border on both sides.
    return std::max(1, std::min(pictureWidth, maxTextureSize_ - 2));
}

const GLDrawState::LabelTile* GLDrawState::labelTile(Label* label, int column, int band, int pictureW,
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

const GLDrawState::LabelTile* GLDrawState::uploadedTile(Label* label, int column, int band) {
    auto it = labelTiles_.find(label);
    if (!label || it == labelTiles_.end() || it->second.generation != label->getBitmapGeneration())
        return nullptr;
    auto tile = it->second.byKey.find(uint64_t(uint32_t(band)) << 32 | uint32_t(column));
    if (tile == it->second.byKey.end()) return nullptr;
    tile->second.lastUsed = frame_;
    return &tile->second.tile;
}

void GLDrawState::labelTileUse(unsigned& tiles, size_t& bytes) const {
    tiles = 0;
    bytes = 0;
    for (const auto& label : labelTiles_)
        for (const auto& t : label.second.byKey) {
            ++tiles;
            bytes += size_t(t.second.tile.w) * size_t(t.second.tile.h) * 2;
        }
}

void GLDrawState::dropUnusedTiles() {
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

void GLDrawState::decodeAhead(const std::vector<Texture2D*>& pictures) {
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

void GLDrawState::setTexture(GLuint tex) {
    if (tex != currentTex_) {
        flush();
        currentTex_ = tex;
    }
}

void GLDrawState::reserve(size_t vertices) {
    if (vertices_.size() + vertices > kMaxBatchVertices) flush();
}

void GLDrawState::setBlending(bool on) {
    if (on == blending_) return;
    flush();
    blending_ = on;
    if (on)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
}

void GLDrawState::setPlain(bool plain) {
    // The stencil's discard program is left alone.
    if (plain == plain_ || alphaMin_ >= 0.f) return;
    flush();
    plain_ = plain;
    glUseProgram(plain ? plainProgram_ : program_);
}

void GLDrawState::quad(GLuint tex, const Vec2 c[4], float u0, float v0, float u1, float v1, Color4B col,
                       bool opaque) {
    setTexture(tex);
    setBlending(!opaque);
    setPlain(col.r == 255 && col.g == 255 && col.b == 255 && col.a == 255);
    reserve(4);
    const uint16_t base = uint16_t(vertices_.size());
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i)
        vertices_.push_back(Vertex{c[i].x, c[i].y, us[i], vs[i], col.r, col.g, col.b, col.a});
    const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    for (uint16_t i : idx) indices_.push_back(uint16_t(base + i));
    ++quads;
}

void GLDrawState::triangles(const std::vector<Vec2>& points, const std::vector<uint32_t>& indices, Color4B c,
                            bool opaque) {
    if (points.empty() || indices.size() < 3) return;
    setTexture(white_);
    setBlending(!opaque);
    setPlain(false);
    if (points.size() > kMaxBatchVertices) {
        // Too big for one batch: draw it triangle by triangle.
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            triangles({points[indices[i]], points[indices[i + 1]], points[indices[i + 2]]}, {0, 1, 2}, c,
                      opaque);
        }
        return;
    }
    reserve(points.size());
    const size_t base = vertices_.size();
    for (const Vec2& p : points) vertices_.push_back(Vertex{p.x, p.y, 0.5f, 0.5f, c.r, c.g, c.b, c.a});
    for (uint32_t i : indices) indices_.push_back(uint16_t(base + i));
    triangleCount += unsigned(indices.size() / 3);
}

void GLDrawState::fullScreen(Color4B c) {
    const Vec2 corners[4] = {Vec2(0, 0), Vec2(design_.width, 0), Vec2(design_.width, design_.height),
                             Vec2(0, design_.height)};
    quad(white_, corners, 0.5f, 0.5f, 0.5f, 0.5f, c, c.a == 255);
}

void GLDrawState::setAlphaDiscard(float threshold) {
    if (threshold == alphaMin_) return;
    flush();
    alphaMin_ = threshold;
    if (alphaMin_ < 0.f) {
        glUseProgram(program_);
        plain_ = false;
    } else {
        glUseProgram(discardProgram_);
        glUniform1f(uAlphaMin_, alphaMin_);
    }
}

void GLDrawState::flush() {
    if (indices_.empty()) {
        vertices_.clear();
        return;
    }
    glBindTexture(GL_TEXTURE_2D, currentTex_ ? currentTex_ : white_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices_.size() * sizeof(uint16_t)), indices_.data(),
                 GL_STREAM_DRAW);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(GLuint(aPos_));
    glVertexAttribPointer(GLuint(aPos_), 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(GLuint(aUv_));
    glVertexAttribPointer(GLuint(aUv_), 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(GLuint(aColor_));
    glVertexAttribPointer(GLuint(aColor_), 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, r)));
    glCheck(glDrawElements(GL_TRIANGLES, GLsizei(indices_.size()), GL_UNSIGNED_SHORT, nullptr));
    ++drawCalls;
    vertices_.clear();
    indices_.clear();
}

// Stencil levels: inside a clip nested n deep the stencil holds n. A clip
// marks its area at n + 1 (only where the enclosing clip's n is), draws its
// children where the stencil is n + 1, then takes the mark back off.
void GLDrawState::beginStencil(bool inverted) {
    flush();
    const GLint d = stencilDepth_;
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_EQUAL, d, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    if (inverted) {
        // Everything inside the enclosing clip goes to n + 1, and the shape
        // drawn next takes its own area back down to n.
        fullScreen(Color4B(255, 255, 255, 255));
        flush();
        glStencilFunc(GL_EQUAL, d + 1, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    }
    clips_.push_back(Clip{inverted});
}

void GLDrawState::beginClipped() {
    flush();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_EQUAL, stencilDepth_ + 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    ++stencilDepth_;
}

bool GLDrawState::endClip() {
    flush();
    --stencilDepth_;
    const GLint d = stencilDepth_;
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_EQUAL, d + 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    if (!clips_.empty() && clips_.back().inverted) {
        // The shape's own area is already back at n.
        fullScreen(Color4B(255, 255, 255, 255));
        return false;
    }
    return true;
}

void GLDrawState::finishClip() {
    flush();
    if (!clips_.empty()) clips_.pop_back();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (stencilDepth_ == 0) {
        glDisable(GL_STENCIL_TEST);
    } else {
        glStencilFunc(GL_EQUAL, stencilDepth_, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }
}

void GLDrawState::pushScissor(const Rect& designRect) {
    pushScissor(scissorPixels(designRect, vpW_, vpH_, design_));
}

void GLDrawState::pushScissor(const PixelRect& p) {
    flush();
    int x0 = p.x, x1 = p.x + p.w, y0 = p.y, y1 = p.y + p.h;
    if (!scissors_.empty()) {
        const PixelRect& o = scissors_.back();
        x0 = std::max(x0, o.x);
        y0 = std::max(y0, o.y);
        x1 = std::min(x1, o.x + o.w);
        y1 = std::min(y1, o.y + o.h);
    }
    scissors_.push_back(PixelRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)});
    applyScissor();
}

void GLDrawState::popScissor() {
    flush();
    if (!scissors_.empty()) scissors_.pop_back();
    applyScissor();
}

void GLDrawState::applyScissor() {
    if (scissors_.empty() && !partial_) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // Every scissor lies within the frame's area.
    PixelRect r = scissors_.empty() ? area_ : scissors_.back();
    const int x0 = std::max(r.x, area_.x), y0 = std::max(r.y, area_.y);
    const int x1 = std::min(r.x + r.w, area_.x + area_.w), y1 = std::min(r.y + r.h, area_.y + area_.h);
    r = PixelRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.x, r.y, r.w, r.h);
}

PixelRect scissorPixels(const Rect& designRect, int viewportW, int viewportH, const Size& design) {
    const float sx = design.width > 0 ? float(viewportW) / design.width : 1.f;
    const float sy = design.height > 0 ? float(viewportH) / design.height : 1.f;
    const int x0 = int(std::lround(designRect.getMinX() * sx)),
              x1 = int(std::lround(designRect.getMaxX() * sx));
    const int y0 = int(std::lround(designRect.getMinY() * sy)),
              y1 = int(std::lround(designRect.getMaxY() * sy));
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

void GLDrawState::releaseDecoded() {
    for (auto& kv : decoded_) unused_.insert(kv.first);
    decoded_.clear();
}

const PictureFacts* GLDrawState::knownFacts(Texture2D* t) {
    if (!t) return nullptr;
    auto it = facts_.find(t);
    if (it == facts_.end() || it->second.generation != t->generation) return nullptr;
    it->second.lastUsed = frame_;
    return &it->second.facts;
}

const PictureFacts* GLDrawState::pictureFacts(Texture2D* t) {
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

void GLDrawState::learnFacts(Texture2D* t, const std::vector<uint8_t>& px) {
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

GLuint GLDrawState::uploaded(Texture2D* t) { return t ? lookup(t, t->backendHandle, t->generation) : 0; }

}  // namespace engine::detail
