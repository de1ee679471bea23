// bench_floor_plain: the floor's frame written again with nothing of ours, a
// second way of measuring what bench_floor measures.
//
// EGL on Mesa's surfaceless platform, a framebuffer of its own, libpng's
// simplified reader, one opaque textured quad per frame without blending,
// finished; no JVM and no engine code. Prints the CPU and wall time of a
// frame like bench_floor; the two must agree.
//
//   bench_floor_plain [--size WxH] [--picture FILE] [--frames N]
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <png.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads the given clock in seconds. A single reading means nothing by itself; main subtracts two
// readings of the same clock.
double now(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

GLuint compiled(GLenum type, const char* text) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    return s;
}

// Makes a GLES2 context current without any window or pbuffer and leaves a w x h framebuffer
// bound. The GL calls in main depend on both, so this has to succeed before the first of them.
bool context(int w, int h) {
    auto platformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!platformDisplay) return false;
    EGLDisplay d = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d == EGL_NO_DISPLAY || !eglInitialize(d, nullptr, nullptr)) return false;
    eglBindAPI(EGL_OPENGL_ES_API);
    // The surface type must be given as 0: left out, EGL asks for configs that can draw to
    // windows, which a surfaceless display need not have.
    const EGLint want[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint n = 0;
    if (!eglChooseConfig(d, want, &config, 1, &n) || n < 1) return false;
    // Without this attribute EGL would create an ES 1 context, which has no shaders.
    const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext c = eglCreateContext(d, config, EGL_NO_CONTEXT, version);
    if (c == EGL_NO_CONTEXT || !eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, c)) return false;
    GLuint fbo = 0, colour = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    // With no default surface to fall back on, an incomplete framebuffer means nothing could be
    // drawn, so it counts as a failure.
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace

int main(int argc, char** argv) {
    int w = 1080, h = 1920;
    long frames = 120;
    std::string picture;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        // A value that does not parse, or is not positive, falls through to the usage message.
        if (a == "--size" && std::sscanf(argv[i + 1], "%dx%d", &w, &h) == 2 && w > 0 && h > 0) continue;
        if (a == "--picture") {
            picture = argv[i + 1];
            continue;
        }
        if (a == "--frames" && (frames = std::atol(argv[i + 1])) > 0) continue;
        std::fprintf(stderr, "usage: bench_floor_plain [--size WxH] [--picture FILE] [--frames N]\n");
        return 1;
    }
    // The picture follows the shape of the screen: 1080x1920 gives 1.78 and takes ui, 1536x2048
    // gives 1.33 and takes ui_pad.
    if (picture.empty())
        picture = std::string(STORYHUB_ASSETS_DIR) + "/kiv/res/language/english/" +
                  (double(h) / double(w) > 1.5 ? "ui" : "ui_pad") + "/bg.png";
    if (!context(w, h)) {
        std::fprintf(stderr, "bench_floor_plain: no surfaceless GLES2 context\n");
        return 1;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> pixels;
    if (png_image_begin_read_from_file(&image, picture.c_str())) {
        // The format is set before the size is computed, since PNG_IMAGE_SIZE depends on it.
        // libpng converts whatever the file holds to four bytes a pixel, as the upload below
        // expects.
        image.format = PNG_FORMAT_RGBA;
        pixels.resize(PNG_IMAGE_SIZE(image));
        // A failed read empties the buffer, so both kinds of failure end in the one check below.
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) pixels.clear();
    }
    if (pixels.empty()) {
        std::fprintf(stderr, "bench_floor_plain: cannot read %s\n", picture.c_str());
        return 1;
    }
    GLuint program = glCreateProgram();
    glAttachShader(
        program,
        compiled(GL_VERTEX_SHADER,
                 "attribute vec2 p; varying vec2 t;"
                 "void main() { t = vec2(p.x + 1.0, 1.0 - p.y) * 0.5; gl_Position = vec4(p, 0, 1); }"));
    glAttachShader(program, compiled(GL_FRAGMENT_SHADER,
                                     "precision mediump float; uniform sampler2D s; varying vec2 t;"
                                     "void main() { gl_FragColor = texture2D(s, t); }"));
    // A bound location takes effect only at the next link, so this comes before glLinkProgram.
    glBindAttribLocation(program, 0, "p");
    glLinkProgram(program);
    glUseProgram(program);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GLES2 samples a texture whose sides are not powers of two as black unless it is clamped and
    // its filter uses no mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(image.width), GLsizei(image.height), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels.data());
    // Two triangles covering the whole of clip space. No buffer is bound, so GL reads this array
    // at each draw and it must outlive the last frame.
    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, corners);
    glViewport(0, 0, w, h);
    auto frame = [] {
        glDrawArrays(GL_TRIANGLES, 0, 6);
        // Waits until the quad is really drawn; otherwise the clocks would measure little more
        // than queueing the commands.
        glFinish();
    };
    frame();  // the texture's first use
    // Process CPU time adds up all threads, so with a software rasteriser it can exceed the wall
    // time.
    const double cpu0 = now(CLOCK_PROCESS_CPUTIME_ID), wall0 = now(CLOCK_MONOTONIC);
    for (long i = 0; i < frames; ++i) frame();
    const double cpu = now(CLOCK_PROCESS_CPUTIME_ID) - cpu0, wall = now(CLOCK_MONOTONIC) - wall0;
    // Totals in seconds become milliseconds a frame: 0.24 s over 120 frames prints 2.000.
    std::printf("floor_plain %dx%d frames %ld cpu_ms %.3f wall_ms %.3f\n", w, h, frames,
                cpu * 1e3 / double(frames), wall * 1e3 / double(frames));
    return 0;
}
