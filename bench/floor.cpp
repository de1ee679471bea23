// bench_floor: the least a program can do to show one picture the way hub
// does, the yardstick hub's start-up and frames are measured against.
//
// It starts a JVM with hub's options, makes the same off-screen GLES2 context
// hub uses (EGL surfaceless on Mesa's software rasteriser, RGBA8 D24 S8), uploads
// one opaque PNG of the sample pack as a texture once, draws it as one opaque
// full-screen quad without blending, finishes, reads the pixels back and
// writes a PNG. With --frames N it draws N frames of that quad, each finished,
// and prints the CPU and wall time per frame. The quad paints every pixel, so
// nothing is cleared (--clear clears the colour first, to see what that costs).
//
//   bench_floor [--size WxH] [--picture FILE] [--frames N] [--out FILE] [--no-java] [--clear]
#include <png.h>
#include <time.h>
// Under valgrind's callgrind (bench/run-frames --callgrind) only the timed
// frames are counted; elsewhere these do nothing.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <GLES2/gl2.h>

#include "engine/GLView.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Surface.h"

#include "jvm/JvmHost.h"

namespace {

const char* kVertex = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
varying vec2 v_uv;
void main() {
    gl_Position = vec4(a_pos, 0.0, 1.0);
    v_uv = a_uv;
}
)";

const char* kFragment = R"(
precision mediump float;
uniform sampler2D u_tex;
varying vec2 v_uv;
void main() {
    gl_FragColor = texture2D(u_tex, v_uv);
}
)";

double seconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

GLuint shader(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    return ok ? s : 0;
}

bool decodePng(const std::string& path, std::vector<uint8_t>& rgba, int& w, int& h) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return false;
    w = int(image.width);
    h = int(image.height);
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: bench_floor [--size WxH] [--picture FILE] [--frames N] [--out FILE] [--no-java] "
                 "[--clear]\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 1080, height = 1920;
    long frames = 0;
    std::string picture, out;
    bool java = true, clear = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0)
                return usage();
        } else if (a == "--picture" && hasValue) {
            picture = argv[++i];
        } else if (a == "--frames" && hasValue) {
            frames = std::atol(argv[++i]);
            if (frames <= 0) return usage();
        } else if (a == "--out" && hasValue) {
            out = argv[++i];
        } else if (a == "--no-java") {
            java = false;
        } else if (a == "--clear") {
            clear = true;
        } else {
            return usage();
        }
    }
    // The app's own rule for its layout: tall windows are phones.
    if (picture.empty())
        picture = std::string(STORYHUB_ASSETS_DIR) + "/kiv/res/language/english/" +
                  (double(height) / double(width) > 1.5 ? "ui" : "ui_pad") + "/bg.png";
    if (!frames && out.empty()) out = "floor.png";

    if (java && !desktop::JvmHost::start()) return 1;
    std::unique_ptr<engine::Surface> surface =
        engine::createOffscreenSurface(width, height, engine::GLContextAttrs());
    if (!surface) return 1;

    std::vector<uint8_t> rgba;
    int pw = 0, ph = 0;
    if (!decodePng(picture, rgba, pw, ph)) {
        std::fprintf(stderr, "bench_floor: cannot read %s\n", picture.c_str());
        return 1;
    }
    GLuint vs = shader(GL_VERTEX_SHADER, kVertex), fs = shader(GL_FRAGMENT_SHADER, kFragment);
    if (!vs || !fs) {
        std::fprintf(stderr, "bench_floor: the shaders do not compile\n");
        return 1;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_tex"), 0);

    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pw, ph, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

    // Two triangles over the whole viewport; picture rows are top-down.
    const float quad[] = {-1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 0, -1, -1, 0, 1, 1, 1, 1, 0, -1, 1, 0, 0};
    GLuint vbo = 0;
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    const GLuint aPos = GLuint(glGetAttribLocation(program, "a_pos"));
    const GLuint aUv = GLuint(glGetAttribLocation(program, "a_uv"));
    glEnableVertexAttribArray(aPos);
    glVertexAttribPointer(aPos, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(aUv);
    glVertexAttribPointer(aUv, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                          reinterpret_cast<void*>(2 * sizeof(float)));
    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);

    auto frame = [&] {
        if (clear) glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glFinish();
    };
    // The first frame pays for the texture's first use and the rasteriser's
    // set-up; frames are timed after it.
    frame();
    if (frames > 0) {
        const double cpu0 = seconds(CLOCK_PROCESS_CPUTIME_ID), wall0 = seconds(CLOCK_MONOTONIC);
        CALLGRIND_START_INSTRUMENTATION;
        for (long i = 0; i < frames; ++i) frame();
        CALLGRIND_STOP_INSTRUMENTATION;
        const double cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0, wall = seconds(CLOCK_MONOTONIC) - wall0;
        std::printf("floor %dx%d frames %ld cpu_ms %.3f wall_ms %.3f\n", width, height, frames,
                    cpu * 1e3 / double(frames), wall * 1e3 / double(frames));
    }
    if (!out.empty()) {
        engine::GLRenderer reader;
        std::vector<uint8_t> pixels;
        int w = 0, h = 0;
        if (!reader.readPixels(pixels, w, h) || !engine::writePng(out, pixels, w, h)) return 1;
    }
    glDeleteBuffers(1, &vbo);
    glDeleteTextures(1, &tex);
    glDeleteProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    return 0;
}
