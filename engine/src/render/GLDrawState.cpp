// GL program, batching, stencil and scissor stacks, the copy of the target.
#include "GLDrawState.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "GLCheck.h"
#include "engine/Log.h"

namespace engine::detail {

namespace {

// Collects textured, coloured quads and triangles into one vertex and one index list and sends
// them to GL as a single indexed draw. What is batched belongs to the texture, program, blending,
// stencil and scissor in force when it was added, so the methods that change these between draws
// flush first and only then touch GL. init() has to succeed before beginFrame(), which resets the
// tracked state and GL's together; endFrame() draws what is left. Clips share a depth counter with
// the stencil buffer, and scissors form a stack of boxes already intersected with one another.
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

// A batch is drawn before its 16-bit indices would run out.
constexpr size_t kMaxBatchVertices = 65000;

// Returns 0 after logging when the source does not compile; the shader is already deleted then, so
// the caller owns only a non-zero result.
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

// Clamps first, so the cast to a byte cannot wrap; halves round up: 0.5 gives 127.5 and so 128.
uint8_t unit(float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

}  // namespace

// Takes one recorded error from GL, which stays recorded until it is read: an error left by an
// earlier unchecked call is logged under this call's name.
bool checkGLError(const char* call, const char* file, int line) {
    GLenum e = glGetError();
    if (e == GL_NO_ERROR) return true;
    engine::log("GL: error 0x%04x after %s (%s:%d)", unsigned(e), call, file, line);
    return false;
}

// Alpha is clamped before it multiplies, the products only afterwards in unit(). For example (1,
// 0.5, 0) at alpha 0.5 becomes (128, 64, 0, 128).
Color4B premultiplied(float r, float g, float b, float a) {
    a = std::clamp(a, 0.f, 1.f);
    return Color4B(unit(r * a), unit(g * a), unit(b * a), unit(a));
}

// Deletes GL names, so their context must be current, unless forgetGLObjects() has zeroed them
// first.
GLDrawState::~GLDrawState() {
    textures_.deleteTextures();
    if (white_) glDeleteTextures(1, &white_);
    if (copy_) glDeleteTextures(1, &copy_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (program_) glDeleteProgram(program_);
    if (plainProgram_) glDeleteProgram(plainProgram_);
    if (discardProgram_) glDeleteProgram(discardProgram_);
}

// Builds a program from the common vertex shader and the given fragment shader. Returns 0 after a
// logged failure, with nothing left for the caller to delete.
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
    // Slots take effect at the next link, so they are bound before glLinkProgram. With the same
    // slots everywhere, flush() can set up the attributes without asking which program is in use.
    glBindAttribLocation(program, kPosSlot, "a_pos");
    glBindAttribLocation(program, kUvSlot, "a_uv");
    glBindAttribLocation(program, kColorSlot, "a_color");
    glLinkProgram(program);
    // The program keeps attached shaders alive; deleting them here only lets them go together with
    // the program.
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
    // Assumed failed until the last step, so each early return below leaves the flag set and later
    // calls give up at once instead of compiling and logging again. Only forgetGLObjects() clears
    // it for another try.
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
    // GLES 2 guarantees at least 64, so a smaller value, such as the 0 left by a failed query, is
    // ignored.
    if (maxTexture >= 64) textures_.setMaxTextureSize(maxTexture);

    // One white texel: multiplied by it, a vertex colour stays as it is, so untextured shapes go
    // through the same program as pictures.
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

// The names are zeroed rather than deleted because a new context may hand out the same numbers for
// other objects. Clearing both flags lets init() run again, even after it had failed.
void GLDrawState::forgetGLObjects() {
    textures_.forgetGLObjects();
    program_ = plainProgram_ = discardProgram_ = vbo_ = ibo_ = white_ = copy_ = 0;
    copyW_ = copyH_ = 0;
    copyFailed_ = false;
    currentTex_ = 0;
    ready_ = failed_ = false;
}

void GLDrawState::beginFrame(int viewportW, int viewportH, const Size& design, const Color4F& clear,
                             const PixelRect* area, bool clearColour, bool clearStencil) {
    textures_.beginFrame();
    drawCalls = quads = triangleCount = 0;
    vpW_ = viewportW;
    vpH_ = viewportH;
    design_ = design;
    clips_.clear();
    scissors_.clear();
    stencilDepth_ = 0;
    alphaMin_ = -1.f;
    currentTex_ = 0;
    // Geometry left over from an unfinished frame is dropped, not drawn.
    vertices_.clear();
    indices_.clear();
    area_ = area ? *area : PixelRect{0, 0, vpW_, vpH_};
    // For a viewport of 800 x 600, an area of {0, 0, 800, 600} is not partial, while {0, 0, 800,
    // 599} is, and keeps the scissor test on for the whole frame.
    partial_ = area_.x > 0 || area_.y > 0 || area_.x + area_.w < vpW_ || area_.y + area_.h < vpH_;

    glViewport(0, 0, vpW_, vpH_);
    applyScissor();
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // glClear obeys the colour and stencil masks, so both are opened before it; a clip leaves the
    // colour mask shut until its later steps.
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

    // Maps design points to GL's -1..1 together with the shader's "- 1.0": at a design width of
    // 480, x = 480 gives 480 * 2 / 480 - 1 = 1 and x = 0 gives -1.
    const float scaleX = design_.width > 0 ? 2.f / design_.width : 0.f;
    const float scaleY = design_.height > 0 ? 2.f / design_.height : 0.f;
    // Uniforms belong to the program in use, so each program gets its own scale and sampler. The
    // general program comes last, to agree with plain_ = false and the alpha test being off.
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

// The last batch is drawn while its scissor and stencil test still apply. The error check at the
// end runs in release builds too.
void GLDrawState::endFrame() {
    flush();
    textures_.endFrame();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    textures_.collectUnused();
    checkGLError("frame", __FILE__, __LINE__);
}

bool GLDrawState::copyTarget(int w, int h) {
    if (w <= 0 || h <= 0 || copyFailed_) return false;
    // What is still batched belongs to the picture being copied, so it has to reach the target
    // first.
    flush();
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    // A copy of the same size reuses its texture's storage; otherwise the texture is made anew.
    const bool fresh = !copy_ || copyW_ != w || copyH_ != h;
    if (fresh) {
        dropTargetCopy();
        glGenTextures(1, &copy_);
    }
    glBindTexture(GL_TEXTURE_2D, copy_);
    currentTex_ = 0;
    if (fresh) {
        // GLES 2 samples a texture without mipmaps, or with sides that are not powers of two, as
        // black unless its filter and wrap modes are set like this.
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
        // Stops further attempts until forgetGLObjects(), since the check at the top returns early
        // from now on.
        copyFailed_ = true;
        dropTargetCopy();
        return false;
    }
    copyW_ = w, copyH_ = h;
    return true;
}

// The zeroed name and size make the next copyTarget() create a texture again.
void GLDrawState::dropTargetCopy() {
    if (copy_) glDeleteTextures(1, &copy_);
    copy_ = 0;
    copyW_ = copyH_ = 0;
}

// The flush comes before the assignment because it draws with currentTex_, which must still be the
// old batch's texture.
void GLDrawState::setTexture(GLuint tex) {
    if (tex != currentTex_) {
        flush();
        currentTex_ = tex;
    }
}

// Has to run before the caller takes its base index, since a flush restarts numbering at 0. With
// 64998 vertices batched, a quad would make 65002, so the batch is drawn first.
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

// While the alpha test is on, plain_ is not updated; setAlphaDiscard() puts it and the program
// back in step when the test ends.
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
    // Taken only after the calls above, any of which may have flushed and emptied the list.
    const uint16_t base = uint16_t(vertices_.size());
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i)
        vertices_.push_back(Vertex{c[i].x, c[i].y, us[i], vs[i], col.r, col.g, col.b, col.a});
    // Two triangles sharing the diagonal from bottom left to top right; with base 8 the indices
    // are 8, 9, 10 and 8, 10, 11.
    const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    for (uint16_t i : idx) indices_.push_back(uint16_t(base + i));
    ++quads;
}

// Every index must be below points.size(). Fewer than three indices, or no points, draw nothing.
void GLDrawState::triangles(const std::vector<Vec2>& points, const std::vector<uint32_t>& indices, Color4B c,
                            bool opaque) {
    if (points.empty() || indices.size() < 3) return;
    setTexture(white_);
    setBlending(!opaque);
    setPlain(false);
    if (points.size() > kMaxBatchVertices) {
        // Too big for one batch: draw it triangle by triangle.
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            // Each call carries just three points, so it cannot come back to this branch, and its
            // triangles still share batches.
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

// Only batches the quad: a caller about to change the stencil rules must flush after it.
void GLDrawState::fullScreen(Color4B c) {
    const Vec2 corners[4] = {Vec2(0, 0), Vec2(design_.width, 0), Vec2(design_.width, design_.height),
                             Vec2(0, design_.height)};
    quad(white_, corners, 0.5f, 0.5f, 0.5f, 0.5f, c, c.a == 255);
}

// The test applies to the texel's alpha times the vertex alpha: at a threshold of 0.5, a texel of
// 0.8 drawn at 0.5 gives 0.4 and is discarded. A threshold of 0 drops only what is fully
// transparent.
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
    // Texture 0 stands for none, and white is drawn in its place, so only the vertex colour shows.
    glBindTexture(GL_TEXTURE_2D, currentTex_ ? currentTex_ : white_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices_.size() * sizeof(uint16_t)), indices_.data(),
                 GL_STREAM_DRAW);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(GLuint(aPos_));
    // With a buffer bound, these pointers are byte offsets into it, so vbo_ must be bound before
    // they are set.
    glVertexAttribPointer(GLuint(aPos_), 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(GLuint(aUv_));
    glVertexAttribPointer(GLuint(aUv_), 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(GLuint(aColor_));
    // GL_TRUE scales the bytes 0..255 to 0..1 for the shader.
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
    // Shapes that overlap themselves count once: in a clip one deep, a pixel at 1 goes to 2 and
    // then no longer equals 1, so a second fragment leaves it alone.
    glStencilFunc(GL_EQUAL, d, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    if (inverted) {
        // Everything inside the enclosing clip goes to n + 1, and the shape
        // drawn next takes its own area back down to n.
        fullScreen(Color4B(255, 255, 255, 255));
        // The full-screen quad must be drawn while the operation is still "increment".
        flush();
        glStencilFunc(GL_EQUAL, d + 1, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    }
    clips_.push_back(Clip{inverted});
}

// The flush draws the pending marks with colour still off; only then does colour come back. The
// raised depth is what a clip nested inside starts from.
void GLDrawState::beginClipped() {
    flush();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_EQUAL, stencilDepth_ + 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    ++stencilDepth_;
}

// Draws the pending children, then sets the stencil to take marks off: a pixel at n + 1 drops to n
// once and no longer matches. For an inverted clip the quad needed is batched here, hence false;
// finishClip() draws it.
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

// The undo pass is flushed while colour is still masked, or its shapes would show. Outside all
// clips the test goes off; otherwise the enclosing clip's level applies again.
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

// The stack holds finished intersections, so comparing with the top is enough: {50, 50, 100, 100}
// inside {0, 0, 100, 100} becomes {50, 50, 50, 50}. Boxes that do not meet get size 0, because
// glScissor rejects negative sizes.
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

// Does not flush: callers draw or drop the batch first, or it would be cut by the new box.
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

// Rounds the edges, not the width, so neighbours meet without gap or overlap: at 1.5 pixels per
// point, 0..1 and 1..2 become 0..2 and 2..3. A design side of 0 counts as scale 1.
PixelRect scissorPixels(const Rect& designRect, int viewportW, int viewportH, const Size& design) {
    const float sx = design.width > 0 ? float(viewportW) / design.width : 1.f;
    const float sy = design.height > 0 ? float(viewportH) / design.height : 1.f;
    const int x0 = int(std::lround(designRect.getMinX() * sx)),
              x1 = int(std::lround(designRect.getMaxX() * sx));
    const int y0 = int(std::lround(designRect.getMinY() * sy)),
              y1 = int(std::lround(designRect.getMaxY() * sy));
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace engine::detail
