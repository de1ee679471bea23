// The PNG fast path: 8-bit RGB and RGBA files without colour information,
// inflated with libdeflate and unfiltered here, a row at a time.
#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/detail/ImageDecode.h"
#include "core/detail/PngFile.h"

namespace engine {
namespace detail {

// The fast path takes only what libpng's simplified API turns into RGBA8
// unchanged: 8-bit RGB or RGBA, not interlaced, no chunk that carries colour
// or transparency information (those make libpng transform the pixels), and
// nothing libpng could refuse or warn about beyond a few ancillary chunks
// that do not touch the pixels. Anything else is left to libpng, so that its
// results and its messages stay the only ones.
namespace {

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

}  // namespace detail
}  // namespace engine
