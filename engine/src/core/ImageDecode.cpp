// PNG and JPEG (libjpeg) decoding to RGBA8. PNG: 8-bit RGB and RGBA files
// without colour information take the fast path (PngFastPath.cpp); every
// other file, and any file that is not quite right, goes through libpng's
// simplified API.
#include "core/detail/ImageDecode.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "core/detail/PngFile.h"

namespace engine {
namespace detail {

bool sizeAcceptable(unsigned long w, unsigned long h, std::string& error) {
    if (w == 0 || h == 0) {
        error = "empty picture";
        return false;
    }
    if (w > unsigned(kMaxImageSide) || h > unsigned(kMaxImageSide)) {
        error = "picture too large (" + std::to_string(w) + " x " + std::to_string(h) + ", at most " +
                std::to_string(kMaxImageSide) + " a side)";
        return false;
    }
    return true;
}

namespace {

bool isJpeg(const uint8_t* data, size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool unknownFormat(size_t size, std::string& error) {
    error = size == 0 ? "empty file" : "not a PNG or JPEG file";
    return false;
}

// Walks the chunks without inflating anything: the size comes from IHDR and
// is judged before the rest of the file is looked at, and a file cut short
// anywhere before IEND is refused here rather than after its pixels were
// allocated.
bool readPngHeader(const uint8_t* data, size_t size, ImageHeader& header, std::string& error) {
    size_t pos = 8;
    for (bool first = true;; first = false) {
        PngChunk chunk;
        if (!pngChunkAt(data, size, pos, chunk)) {
            error = "truncated file";
            return false;
        }
        const uint32_t length = chunk.length;
        const uint8_t* type = chunk.type;
        if (first) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) {
                error = "no IHDR chunk";
                return false;
            }
            const uint32_t w = bigEndian32(type + 4), h = bigEndian32(type + 8);
            if (!sizeAcceptable(w, h, error)) return false;
            header.width = int(w);
            header.height = int(h);
        }
        // Critical chunks (upper-case first letter) are the ones libpng
        // refuses on a bad CRC; their check costs little next to inflating.
        if ((type[0] & 0x20) == 0 && !pngChunkCrcRight(chunk)) {
            error = "bad CRC in chunk " + std::string(reinterpret_cast<const char*>(type), 4);
            return false;
        }
        pos += size_t(length) + 12;
        if (std::memcmp(type, "IEND", 4) == 0) return true;
    }
}

}  // namespace

bool decodePngLibpng(const uint8_t* data, size_t size, DecodedImage& out, std::string& error) {
    out = DecodedImage();
    if (!isPng(data, size)) return unknownFormat(size, error);
    ImageHeader header;
    if (!readPngHeader(data, size, header, error)) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        error = image.message;
        return false;
    }
    // 8-bit sRGB output keeps straight (non-premultiplied) alpha.
    image.format = PNG_FORMAT_RGBA;
    out.rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        out.rgba = std::vector<uint8_t>();
        return false;
    }
    out.width = int(image.width);
    out.height = int(image.height);
    return true;
}

namespace {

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

// Reads the header (up to the first scan) and, with `out`, the pixels.
// Kept free of C++ objects with destructors between setjmp and longjmp.
bool readJpeg(const uint8_t* data, size_t size, ImageHeader& header, DecodedImage* out, std::string& error) {
    jpeg_decompress_struct cinfo;
    JpegError jerr;
    jerr.message[0] = '\0';
    cinfo.err = jpeg_std_error(&jerr.mgr);
    jerr.mgr.error_exit = jpegErrorExit;
    jerr.mgr.output_message = jpegOutputMessage;
    if (setjmp(jerr.jump)) {
        jpeg_destroy_decompress(&cinfo);
        error = jerr.message;
        if (out) out->rgba = std::vector<uint8_t>();
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (!sizeAcceptable(cinfo.image_width, cinfo.image_height, error)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    header.width = int(cinfo.image_width);
    header.height = int(cinfo.image_height);
    if (!out) {
        jpeg_destroy_decompress(&cinfo);
        return true;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    const size_t w = cinfo.output_width, h = cinfo.output_height;
    out->rgba.assign(w * h * 4, 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out->rgba.data() + size_t(cinfo.output_scanline) * w * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    if (cmyk) {
        // Adobe writes inverted CMYK, which is what libjpeg hands back.
        for (size_t i = 0; i < w * h * 4; i += 4) {
            const unsigned k = out->rgba[i + 3];
            out->rgba[i + 0] = uint8_t(out->rgba[i + 0] * k / 255);
            out->rgba[i + 1] = uint8_t(out->rgba[i + 1] * k / 255);
            out->rgba[i + 2] = uint8_t(out->rgba[i + 2] * k / 255);
            out->rgba[i + 3] = 255;
        }
    }
    out->width = int(w);
    out->height = int(h);
    return true;
}

}  // namespace

bool readImageHeader(const uint8_t* data, size_t size, ImageHeader& header, std::string& error) {
    header = ImageHeader();
    if (isPng(data, size)) return readPngHeader(data, size, header, error);
    if (isJpeg(data, size)) return readJpeg(data, size, header, nullptr, error);
    return unknownFormat(size, error);
}

bool decodeImage(const uint8_t* data, size_t size, DecodedImage& out, std::string& error) {
    out = DecodedImage();
    if (isPng(data, size)) return decodePngFast(data, size, out) || decodePngLibpng(data, size, out, error);
    ImageHeader header;
    if (isJpeg(data, size)) return readJpeg(data, size, header, &out, error);
    return unknownFormat(size, error);
}

void premultiplyAlpha(uint8_t* rgba, size_t pixels) {
    for (uint8_t* p = rgba; p != rgba + pixels * 4; p += 4) {
        const unsigned a = p[3];
        // Opaque pixels, most of most pictures, stay as they are.
        if (a == 255) continue;
        p[0] = uint8_t((p[0] * a + 127) / 255);
        p[1] = uint8_t((p[1] * a + 127) / 255);
        p[2] = uint8_t((p[2] * a + 127) / 255);
    }
}

}  // namespace detail
}  // namespace engine
