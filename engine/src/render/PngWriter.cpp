// writePng: frame read-backs to PNG files (libpng).
//
// Written for speed rather than size, as libpng's own "fast" setting does (no
// row filter, zlib level 3): several times faster than the defaults for files
// about a tenth larger. An opaque picture (every frame read back) is stored
// without its alpha channel, which wins that tenth back. Encoded in memory,
// then written with writeFileAtomically: a reader never sees half a file.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <string>

#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "engine/render/GLRenderer.h"

namespace engine {

namespace {

bool opaque(const uint8_t* rgba, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i)
        if (rgba[i * 4 + 3] != 255) return false;
    return true;
}

struct PngError {
    char message[200] = "";
};

[[noreturn]] void pngFail(png_structp png, png_const_charp message) {
    auto* err = static_cast<PngError*>(png_get_error_ptr(png));
    std::snprintf(err->message, sizeof err->message, "%s", message);
    png_longjmp(png, 1);
}

void pngWarn(png_structp, png_const_charp) {}

// The encoded file in memory; an allocation failure is noted, never thrown
// through libpng's C frames.
struct PngOut {
    std::string bytes;
    bool full = false;
};

void pngAppend(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<PngOut*>(png_get_io_ptr(png));
    if (out->full) return;
    try {
        out->bytes.append(reinterpret_cast<const char*>(data), size);
    } catch (...) {
        out->full = true;
    }
}

void pngFlush(png_structp) {}

// Kept free of C++ objects with destructors between setjmp and longjmp.
bool encode(PngOut* out, const uint8_t* rgba, int width, int height, bool dropAlpha, PngError& err) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, pngFail, pngWarn);
    if (!png) {
        std::snprintf(err.message, sizeof err.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        if (!err.message[0]) std::snprintf(err.message, sizeof err.message, "out of memory");
        return false;
    }
    png_set_write_fn(png, out, pngAppend, pngFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 dropAlpha ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    // The fourth byte of each pixel is skipped rather than written.
    if (dropAlpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgba + size_t(y) * size_t(width) * 4));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    if (out->full) std::snprintf(err.message, sizeof err.message, "out of memory");
    return !out->full;
}

}  // namespace

bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
        engine::log("PNG: no picture to write to %s (%dx%d)", path.c_str(), width, height);
        return false;
    }
    PngError err;
    PngOut out;
    const bool dropAlpha = opaque(rgba.data(), size_t(width) * size_t(height));
    if (!encode(&out, rgba.data(), width, height, dropAlpha, err)) {
        engine::log("PNG: cannot write %s: %s", path.c_str(), err.message);
        return false;
    }
    std::string why;
    if (!writeFileAtomically(path, out.bytes, &why)) {
        engine::log("PNG: cannot write %s: %s", path.c_str(), why.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
