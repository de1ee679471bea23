// PNG (libpng's simplified API) and JPEG (libjpeg) decoding to RGBA8.
#include "core/detail/ImageDecode.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace engine {
namespace detail {

namespace {

bool sizeAcceptable(unsigned long w, unsigned long h, std::string& error) {
    if (w == 0 || h == 0) {
        error = "empty picture";
        return false;
    }
    if (w > unsigned(kMaxImageSide) || h > unsigned(kMaxImageSide)) {
        error = "picture too large (" + std::to_string(w) + " x " + std::to_string(h) + ")";
        return false;
    }
    return true;
}

bool decodePng(const uint8_t* data, size_t size, DecodedImage& out, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        error = image.message;
        return false;
    }
    if (!sizeAcceptable(image.width, image.height, error)) {
        png_image_free(&image);
        return false;
    }
    // 8-bit sRGB output keeps straight (non-premultiplied) alpha.
    image.format = PNG_FORMAT_RGBA;
    out.rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        out.rgba.clear();
        return false;
    }
    out.width = int(image.width);
    out.height = int(image.height);
    return true;
}

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg's default would exit(); jump back to the decoder instead.
[[noreturn]] void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings (stray bytes and the like) would go to stderr; the picture is
// still usable, so stay quiet.
void jpegOutputMessage(j_common_ptr) {}

// Kept free of C++ objects with destructors between setjmp and longjmp.
bool decodeJpeg(const uint8_t* data, size_t size, DecodedImage& out, std::string& error) {
    jpeg_decompress_struct cinfo;
    JpegError jerr;
    jerr.message[0] = '\0';
    cinfo.err = jpeg_std_error(&jerr.mgr);
    jerr.mgr.error_exit = jpegErrorExit;
    jerr.mgr.output_message = jpegOutputMessage;
    if (setjmp(jerr.jump)) {
        jpeg_destroy_decompress(&cinfo);
        error = jerr.message;
        out.rgba.clear();
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (!sizeAcceptable(cinfo.image_width, cinfo.image_height, error)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    const size_t w = cinfo.output_width, h = cinfo.output_height;
    out.rgba.assign(w * h * 4, 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.rgba.data() + size_t(cinfo.output_scanline) * w * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    if (cmyk) {
        // Adobe writes inverted CMYK, which is what libjpeg hands back.
        for (size_t i = 0; i < w * h * 4; i += 4) {
            const unsigned k = out.rgba[i + 3];
            out.rgba[i + 0] = uint8_t(out.rgba[i + 0] * k / 255);
            out.rgba[i + 1] = uint8_t(out.rgba[i + 1] * k / 255);
            out.rgba[i + 2] = uint8_t(out.rgba[i + 2] * k / 255);
            out.rgba[i + 3] = 255;
        }
    }
    out.width = int(w);
    out.height = int(h);
    return true;
}

}  // namespace

bool decodeImage(const uint8_t* data, size_t size, DecodedImage& out, std::string& error) {
    out = DecodedImage();
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size >= 8 && std::memcmp(data, kPng, 8) == 0) return decodePng(data, size, out, error);
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return decodeJpeg(data, size, out, error);
    error = size == 0 ? "empty file" : "not a PNG or JPEG file";
    return false;
}

}  // namespace detail
}  // namespace engine
