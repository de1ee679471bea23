// PNG and JPEG (libjpeg) decoding to RGBA8. PNG: 8-bit RGB and RGBA files
// without colour information are inflated with libdeflate and unfiltered
// here; every other file, and any file that is not quite right, goes through
// libpng's simplified API.
#include "core/detail/ImageDecode.h"

#include <libdeflate.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace engine {
namespace detail {

namespace {

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool isPng(const uint8_t* data, size_t size) { return size >= 8 && std::memcmp(data, kPngSignature, 8) == 0; }

bool isJpeg(const uint8_t* data, size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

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

bool unknownFormat(size_t size, std::string& error) {
    error = size == 0 ? "empty file" : "not a PNG or JPEG file";
    return false;
}

uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// A PNG chunk: its type's four bytes, followed by `length` bytes of data
// and the CRC.
struct PngChunk {
    uint32_t length = 0;
    const uint8_t* type = nullptr;
};

// The chunk at `pos`, when the whole of it (length, type, data, CRC) lies
// within the file.
bool pngChunkAt(const uint8_t* data, size_t size, size_t pos, PngChunk& chunk) {
    if (size - pos < 12) return false;
    chunk.length = bigEndian32(data + pos);
    chunk.type = data + pos + 4;
    return chunk.length <= 0x7FFFFFFFu && chunk.length <= size - pos - 12;
}

bool pngChunkCrcRight(const PngChunk& c) {
    return libdeflate_crc32(0, c.type, size_t(c.length) + 4) == bigEndian32(c.type + 4 + c.length);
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

// The fast path takes only what libpng's simplified API turns into RGBA8
// unchanged: 8-bit RGB or RGBA, not interlaced, no chunk that carries colour
// or transparency information (those make libpng transform the pixels), and
// nothing libpng could refuse or warn about beyond a few ancillary chunks
// that do not touch the pixels. Anything else is left to libpng, so that its
// results and its messages stay the only ones.
namespace {

constexpr uint32_t chunkType(const char (&name)[5]) {
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 |
           uint32_t(uint8_t(name[2])) << 8 | uint32_t(uint8_t(name[3]));
}

// libpng reads these and leaves the pixels alone; a wrong one is at worst a
// warning. Kept small, well under libpng's chunk size and count limits.
bool harmlessChunk(uint32_t type, uint32_t length) {
    switch (type) {
        case chunkType("pHYs"):
        case chunkType("tIME"):
        case chunkType("tEXt"):
            return length <= 65536;
        default:
            return false;
    }
}

struct Inflater {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    ~Inflater() { libdeflate_free_decompressor(d); }
};

// Pixels of 3 or 4 bytes handled as one 32-bit word, first byte lowest (the
// fourth byte of a 3-byte pixel is zero on load and not stored). The rows
// are not aligned, and may overlap as described at unfilterRow.
template <size_t Bpp>
uint32_t loadPixel(const uint8_t* p) {
    if (Bpp == 3) return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

template <size_t Bpp>
void storePixel(uint8_t* p, uint32_t v) {
    if (Bpp == 3) {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
    } else {
        std::memcpy(p, &v, 4);
    }
}

// Bytewise sum and rounded-down mean of four bytes at once, without carries
// between them.
uint32_t addBytes(uint32_t x, uint32_t y) {
    return ((x & 0x7F7F7F7Fu) + (y & 0x7F7F7F7Fu)) ^ ((x ^ y) & 0x80808080u);
}

uint32_t meanBytes(uint32_t x, uint32_t y) { return (x & y) + (((x ^ y) & 0xFEFEFEFEu) >> 1); }

#if !defined(__SSE2__)
uint8_t paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc) return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}
#endif

// Paeth, the costliest filter and the one most rows of photographs use: every
// byte of a pixel at once, in 16-bit lanes.
template <size_t Bpp>
void unpaethRow(const uint8_t* src, uint8_t* dst, const uint8_t* prev, size_t n) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero, c = zero;  // left and upper left, unfiltered
    for (size_t i = 0; i < n; i += Bpp) {
        const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(loadPixel<Bpp>(prev + i))), zero);
        const __m128i x = _mm_cvtsi32_si128(int(loadPixel<Bpp>(src + i)));
        __m128i pa = _mm_sub_epi16(b, c), pb = _mm_sub_epi16(a, c);
        __m128i pc = _mm_add_epi16(pa, pb);
        pa = _mm_max_epi16(pa, _mm_sub_epi16(zero, pa));
        pb = _mm_max_epi16(pb, _mm_sub_epi16(zero, pb));
        pc = _mm_max_epi16(pc, _mm_sub_epi16(zero, pc));
        const __m128i least = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
        // a where pa is the least; else b where pb is; else c.
        const __m128i useA = _mm_cmpeq_epi16(pa, least), useB = _mm_cmpeq_epi16(pb, least);
        const __m128i bOrC = _mm_or_si128(_mm_and_si128(useB, b), _mm_andnot_si128(useB, c));
        const __m128i pred = _mm_or_si128(_mm_and_si128(useA, a), _mm_andnot_si128(useA, bOrC));
        const __m128i out = _mm_add_epi8(x, _mm_packus_epi16(pred, pred));
        storePixel<Bpp>(dst + i, uint32_t(_mm_cvtsi128_si32(out)));
        a = _mm_unpacklo_epi8(out, zero);
        c = b;
    }
#else
    for (size_t i = 0; i < Bpp; ++i) dst[i] = uint8_t(src[i] + prev[i]);
    for (size_t i = Bpp; i < n; ++i) dst[i] = uint8_t(src[i] + paeth(dst[i - Bpp], prev[i], prev[i - Bpp]));
#endif
}

// Undoes one row's filter from `src` into `dst`; `prev` is the row above,
// already unfiltered (zeros for the first row). `dst` may be `src`, or start
// before it: every pixel is read before it, or anything after it, is written.
template <size_t Bpp>
bool unfilterRow(uint8_t filter, const uint8_t* src, uint8_t* dst, const uint8_t* prev, size_t n) {
    switch (filter) {
        case 0:
            if (dst != src) std::memmove(dst, src, n);
            return true;
        case 1: {
            uint32_t left = 0;
            for (size_t i = 0; i < n; i += Bpp) {
                left = addBytes(loadPixel<Bpp>(src + i), left);
                storePixel<Bpp>(dst + i, left);
            }
            return true;
        }
        case 2:
            for (size_t i = 0; i < n; i += Bpp)
                storePixel<Bpp>(dst + i, addBytes(loadPixel<Bpp>(src + i), loadPixel<Bpp>(prev + i)));
            return true;
        case 3: {
            uint32_t left = 0;
            for (size_t i = 0; i < n; i += Bpp) {
                left = addBytes(loadPixel<Bpp>(src + i), meanBytes(left, loadPixel<Bpp>(prev + i)));
                storePixel<Bpp>(dst + i, left);
            }
            return true;
        }
        case 4:
            unpaethRow<Bpp>(src, dst, prev, n);
            return true;
        default:
            return false;
    }
}

}  // namespace

bool decodePngFast(const uint8_t* data, size_t size, DecodedImage& out) {
    out = DecodedImage();
    if (!isPng(data, size) || size < 8 + 25) return false;
    const uint8_t* ihdr = data + 8;
    if (bigEndian32(ihdr) != 13 || bigEndian32(ihdr + 4) != chunkType("IHDR")) return false;
    const uint32_t w = bigEndian32(ihdr + 8), h = bigEndian32(ihdr + 12);
    const uint8_t depth = ihdr[16], colour = ihdr[17];
    std::string ignored;
    if (!sizeAcceptable(w, h, ignored) || depth != 8 || (colour != 2 && colour != 6) || ihdr[18] != 0 ||
        ihdr[19] != 0 || ihdr[20] != 0)
        return false;
    const size_t bpp = colour == 6 ? 4 : 3;
    const size_t stride = size_t(w) * bpp;
    const size_t rawSize = size_t(h) * (stride + 1);

    // The chunks up to IEND: IHDR, one run of IDATs, the harmless ones; each
    // one's CRC right (what readPngHeader checks, and more).
    std::vector<std::pair<const uint8_t*, size_t>> idats;
    size_t idatBytes = 0;
    bool idatRunOver = false;
    int others = 0;
    for (size_t pos = 8;;) {
        PngChunk chunk;
        if (!pngChunkAt(data, size, pos, chunk) || !pngChunkCrcRight(chunk)) return false;
        const uint32_t length = chunk.length;
        const uint8_t* type = chunk.type;
        const uint32_t name = bigEndian32(type);
        if (name == chunkType("IHDR")) {
            if (pos != 8) return false;
        } else if (name == chunkType("IDAT")) {
            // libpng refuses an IDAT larger than the image could need (beyond
            // its general chunk limit); empty ones are left to it as well.
            if (idatRunOver || length == 0 || (length > 8000000 && length > rawSize)) return false;
            idats.emplace_back(type + 4, length);
            idatBytes += length;
        } else if (name == chunkType("IEND")) {
            if (length != 0 || idats.empty()) return false;
            break;
        } else if (harmlessChunk(name, length) && ++others <= 64) {
            if (!idats.empty()) idatRunOver = true;
        } else {
            return false;
        }
        pos += size_t(length) + 12;
    }

    std::vector<uint8_t> joined;
    const uint8_t* zdata = idats[0].first;
    if (idats.size() > 1) {
        joined.reserve(idatBytes);
        for (const auto& part : idats) joined.insert(joined.end(), part.first, part.first + part.second);
        zdata = joined.data();
    }
    // zlib honours the window size the stream's header declares, libdeflate
    // does not: a stream reaching back further than it declared is one zlib
    // refuses. Only a full window, or one as large as the data, is safe.
    // (libdeflate also reads the reserved length codes 286 and 287 as 258,
    // where zlib stops; no encoder writes them, so that is left as it is.)
    if (idatBytes < 2) return false;
    const unsigned windowBits = (zdata[0] >> 4) + 8;
    if (windowBits < 15 && (size_t(1) << windowBits) < rawSize) return false;

    static thread_local Inflater inflater;
    if (!inflater.d) return false;
    // Inflated into the picture's own buffer and unfiltered there. RGBA: the
    // rows move up by one byte each (their filter bytes) as they are
    // unfiltered, the row above being the picture's previous row. RGB: the
    // data sits at the end of the larger picture and each row is widened to
    // RGBA once the row below it is unfiltered; a widened row never reaches
    // data not yet read.
    const size_t pictureSize = size_t(w) * h * 4;
    std::vector<uint8_t> rgba(std::max(rawSize, pictureSize));
    uint8_t* raw = rgba.data() + (rgba.size() - rawSize);
    size_t usedIn = 0;
    if (libdeflate_zlib_decompress_ex(inflater.d, zdata, idatBytes, raw, rawSize, &usedIn, nullptr) !=
            LIBDEFLATE_SUCCESS ||
        usedIn != idatBytes)
        return false;

    const std::vector<uint8_t> zeros(stride, 0);
    const uint8_t* prev = zeros.data();
    auto widen = [&rgba, raw, w, stride](size_t y) {
        const uint8_t* src = raw + y * (stride + 1) + 1;
        uint8_t* dst = rgba.data() + y * size_t(w) * 4;
        for (size_t x = 0; x < w; ++x) {
            const uint8_t r = src[x * 3], g = src[x * 3 + 1], b = src[x * 3 + 2];
            dst[x * 4] = r;
            dst[x * 4 + 1] = g;
            dst[x * 4 + 2] = b;
            dst[x * 4 + 3] = 255;
        }
    };
    for (size_t y = 0; y < h; ++y) {
        uint8_t* row = raw + y * (stride + 1);
        if (bpp == 4) {
            uint8_t* dst = rgba.data() + y * stride;
            if (!unfilterRow<4>(row[0], row + 1, dst, prev, stride)) return false;
            prev = dst;
        } else {
            if (!unfilterRow<3>(row[0], row + 1, row + 1, prev, stride)) return false;
            prev = row + 1;
            if (y > 0) widen(y - 1);
        }
    }
    if (bpp == 3) widen(h - 1);
    rgba.resize(pictureSize);
    out.rgba = std::move(rgba);
    out.width = int(w);
    out.height = int(h);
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
