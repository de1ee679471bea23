// The PNG fast path (libdeflate, our own unfiltering) against libpng's
// simplified API: the same pixels for every file it takes, and every other
// file, or any file not quite right, left to libpng with libpng's result.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/detail/ImageDecode.h"

using engine::detail::DecodedImage;

namespace {

using Bytes = std::vector<uint8_t>;

// Most significant byte first, the order PNG uses for its integers: 300 becomes 00 00 01 2C.
void put32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// The length field counts the data alone, while the CRC covers the type and the data. So `start`
// is taken after the length is written, and the CRC runs over data.size() + 4 bytes from there.
// `type` must have at least four characters.
void chunk(Bytes& png, const char* type, const Bytes& data) {
    put32(png, uint32_t(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32(png, uint32_t(crc32(0, png.data() + start, uInt(data.size() + 4))));
}

// Pixels with noise, gradients and flat runs, so that every filter has
// something to predict and deflate finds matches near and far.
Bytes samples(uint32_t w, uint32_t h, int channels, uint32_t seed) {
    // The standard fixes the sequence mt19937 gives for a seed, so a failing case can be run again
    // with the same pixels.
    std::mt19937 rng(seed);
    Bytes px(size_t(w) * h * channels);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                uint8_t v;
                // The kind of content changes every three rows and is shifted by one for each
                // channel. In rows 0 to 2, channel 0 is noise, channel 1 a gradient, channel 2
                // flat and alpha noise again; in rows 6 to 8 channel 0 is flat, channel 1 noise
                // and alpha a constant 255.
                switch ((y / 3 + c) % 3) {
                    case 0:
                        v = uint8_t(rng());
                        break;
                    case 1:
                        v = uint8_t(x * 7 + y * 3 + c * 50);
                        break;
                    default:
                        v = uint8_t(c == 3 ? 255 : 0x40 + c);
                        break;
                }
                px[(size_t(y) * w + x) * channels + c] = v;
            }
    return px;
}

// What libpng hands back to the write callback through its io pointer. It only borrows the vector,
// which must outlive the write struct.
struct Written {
    Bytes* out;
};

// libpng calls this many times with successive pieces of the file, so each piece is appended and
// none replaces what came before.
void writeToVector(png_structp png, png_bytep data, size_t length) {
    auto* w = static_cast<Written*>(png_get_io_ptr(png));
    w->out->insert(w->out->end(), data, data + length);
}

// libpng's own writer: one filter for every row (or libpng's choice per row
// with PNG_ALL_FILTERS), IDAT chunks of at most `idatBytes`.
Bytes libpngWrite(uint32_t w, uint32_t h, int colourType, int depth, const Bytes& px, int filters,
                  size_t idatBytes = 8192, int interlace = PNG_INTERLACE_NONE) {
    Bytes out;
    Written sink{&out};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // No error handler is passed above, so an error inside libpng jumps back here. The write
    // struct is then freed, the test is marked failed and the caller gets an empty file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the test picture";
        return {};
    }
    png_set_write_fn(png, &sink, writeToVector, nullptr);
    png_set_IHDR(png, info, w, h, depth, colourType, interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        // Each index has its own colour, so a wrong lookup shows: index 7 is (7, 248, 21). The
        // blue value wraps at 256.
        png_color palette[256];
        for (int i = 0; i < 256; ++i) palette[i] = png_color{uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)};
        png_set_PLTE(png, info, palette, 256);
    }
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
    // libpng writes an IDAT each time this buffer fills, so its size is the upper bound for a
    // chunk's data. It has to be set before the first row is compressed.
    png_set_compression_buffer_size(png, idatBytes);
    png_write_info(png, info);
    // Asked of libpng because it depends on depth and channels: 33 pixels of 16-bit RGBA take 264
    // bytes. `px` must hold h rows of exactly this length, without padding.
    const size_t rowBytes = png_get_rowbytes(png, info);
    // For Adam7 this gives seven passes. Every pass is handed all the full rows, and libpng picks
    // out the pixels that belong to it.
    const int passes = interlace == PNG_INTERLACE_NONE ? 1 : png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < h; ++y) png_write_row(png, px.data() + y * rowBytes);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Filters each row ourselves (filter `(first + y) % 5`, so every kind follows
// every other), deflates the lot and cuts it into IDAT chunks of `idatBytes`.
// `extra` chunks go before the IDATs.
Bytes ourWrite(uint32_t w, uint32_t h, int colourType, const Bytes& px, size_t idatBytes,
               const std::vector<std::pair<const char*, Bytes>>& extra = {}, uint32_t first = 0) {
    // Colour type 6 is RGBA; any other value is treated as RGB, so callers pass only 2 or 6.
    const size_t bpp = colourType == 6 ? 4 : 3, stride = w * bpp;
    Bytes raw;
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t filter = uint8_t((first + y) % 5);
        raw.push_back(filter);
        const uint8_t* row = px.data() + y * stride;
        // The first row has nothing above it. Its b and c then count as 0, as the PNG filters
        // require.
        const uint8_t* up = y ? row - stride : nullptr;
        for (size_t i = 0; i < stride; ++i) {
            // Left, above and upper left, taken from the original pixels and not from filtered
            // bytes, since a decoder predicts from the rows it has already restored. "Left" is the
            // same channel one pixel back, hence the step of bpp.
            const int a = i >= bpp ? row[i - bpp] : 0, b = up ? up[i] : 0,
                      c = up && i >= bpp ? up[i - bpp] : 0;
            int pred = 0;
            switch (filter) {
                case 1:
                    pred = a;
                    break;
                case 2:
                    pred = b;
                    break;
                case 3:
                    // Added as ints, so the sum keeps its ninth bit: 255 and 253 give 254. In
                    // eight bits the sum would wrap and the average would be wrong.
                    pred = (a + b) / 2;
                    break;
                case 4: {
                    // Paeth picks the neighbour nearest to a + b - c, and ties go to a, then b,
                    // then c. With a = 0, b = 15, c = 10 the estimate is 5 and the distances are
                    // 5, 10 and 5, so a wins. Another tie order would give pixels a decoder could
                    // not restore.
                    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                    pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                    break;
                }
                default:
                    break;
            }
            // The difference is kept modulo 256: a byte of 5 predicted as 10 is stored as 251, and
            // adding 10 back wraps round to 5.
            raw.push_back(uint8_t(row[i] - pred));
        }
    }
    // compressBound gives the worst case, so the output always fits. zSize goes in as the capacity
    // and comes out as the real length, to which the buffer is then cut.
    Bytes z(compressBound(uLong(raw.size())));
    uLongf zSize = uLongf(z.size());
    compress2(z.data(), &zSize, raw.data(), uLong(raw.size()), 6);
    z.resize(zSize);

    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr;
    put32(ihdr, w);
    put32(ihdr, h);
    ihdr.insert(ihdr.end(), {8, uint8_t(colourType), 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    for (const auto& c : extra) chunk(png, c.first, c.second);
    // The cuts ignore the structure of the stream, so even the zlib header or a deflate block may
    // be split between chunks. The last chunk takes whatever remains.
    for (size_t at = 0; at < z.size(); at += idatBytes)
        chunk(png, "IDAT", Bytes(z.begin() + long(at), z.begin() + long(std::min(z.size(), at + idatBytes))));
    chunk(png, "IEND", {});
    return png;
}

// The chunks of a file, taken apart and put together again, so that a case
// can change one and keep every CRC right.
struct Chunk {
    // Neither length nor CRC is stored: join works both out anew, so changed data still makes a
    // well-formed chunk.
    std::string type;
    Bytes data;
};

std::vector<Chunk> chunksOf(const Bytes& png) {
    std::vector<Chunk> out;
    // Starts after the 8-byte signature. Length, type and CRC make 12 bytes, the least a chunk can
    // take. The length is used as read, so the input has to be a complete, well-formed file.
    for (size_t pos = 8; pos + 12 <= png.size();) {
        const uint32_t n = uint32_t(png[pos]) << 24 | uint32_t(png[pos + 1]) << 16 |
                           uint32_t(png[pos + 2]) << 8 | uint32_t(png[pos + 3]);
        out.push_back({std::string(png.begin() + long(pos + 4), png.begin() + long(pos + 8)),
                       Bytes(png.begin() + long(pos + 8), png.begin() + long(pos + 8 + n))});
        pos += 12 + n;
    }
    return out;
}

Bytes join(const std::vector<Chunk>& chunks) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (const Chunk& c : chunks) chunk(png, c.type.c_str(), c.data);
    return png;
}

// The file with its IDATs made one and passed through `edit` (deflated
// data in, deflated data out).
template <typename Edit>
Bytes withIdat(const Bytes& png, Edit edit) {
    std::vector<Chunk> kept;
    Bytes z;
    for (Chunk& c : chunksOf(png)) {
        if (c.type == "IDAT") {
            // An empty IDAT marks the place of the first one; its data is filled in below, once
            // all the pieces have been gathered.
            if (z.empty()) kept.push_back({"IDAT", {}});
            z.insert(z.end(), c.data.begin(), c.data.end());
        } else {
            kept.push_back(std::move(c));
        }
    }
    for (Chunk& c : kept)
        if (c.type == "IDAT") c.data = edit(z);
    return join(kept);
}

// The file with `extra` inserted before the chunk at index `at`.
Bytes withChunk(const Bytes& png, size_t at, const char* type, const Bytes& data) {
    std::vector<Chunk> chunks = chunksOf(png);
    // IHDR has index 0, so inserting at 1 puts the new chunk directly after it and ahead of
    // everything else.
    chunks.insert(chunks.begin() + long(at), Chunk{type, data});
    return join(chunks);
}

Bytes inflated(const Bytes& z, size_t expected) {
    // The spare kilobyte lets a stream somewhat longer than expected still inflate; uncompress
    // fails if the buffer is too small. The result is cut to the length really produced.
    Bytes raw(expected + 1024);
    uLongf n = uLongf(raw.size());
    EXPECT_EQ(uncompress(raw.data(), &n, z.data(), uLong(z.size())), Z_OK);
    raw.resize(n);
    return raw;
}

Bytes deflated(const Bytes& raw) {
    Bytes z(compressBound(uLong(raw.size())));
    uLongf n = uLongf(z.size());
    compress2(z.data(), &n, raw.data(), uLong(raw.size()), 6);
    z.resize(n);
    return z;
}

Bytes rgbaOf(const Bytes& px, int channels) {
    if (channels == 4) return px;
    Bytes out;
    // RGB has no alpha, so every pixel becomes opaque, which is what both decoders are expected to
    // deliver.
    for (size_t i = 0; i < px.size(); i += 3) out.insert(out.end(), {px[i], px[i + 1], px[i + 2], 255});
    return out;
}

// Both paths on one file: what the fast path took matches libpng; what it
// left, decodeImage gives as libpng does (result, message and pixels).
void expectFastMatchesLibpng(const Bytes& png, const Bytes* expectedRgba = nullptr) {
    DecodedImage fast, slow, chosen;
    std::string slowError, chosenError;
    // The fast path has to accept the file: a quiet refusal would leave libpng compared with
    // itself further down. A failed ASSERT leaves only this helper, so the caller's loop goes on
    // to its next file.
    ASSERT_TRUE(engine::detail::decodePngFast(png.data(), png.size(), fast));
    ASSERT_TRUE(engine::detail::decodePngLibpng(png.data(), png.size(), slow, slowError)) << slowError;
    EXPECT_EQ(fast.width, slow.width);
    EXPECT_EQ(fast.height, slow.height);
    EXPECT_TRUE(fast.rgba == slow.rgba);
    // Checking against the source pixels also catches a mistake both decoders share. Files whose
    // pixels aren't known in advance pass null.
    if (expectedRgba) {
        EXPECT_TRUE(fast.rgba == *expectedRgba);
    }
    ASSERT_TRUE(engine::detail::decodeImage(png.data(), png.size(), chosen, chosenError));
    EXPECT_TRUE(chosen.rgba == slow.rgba);
}

void expectLeftToLibpng(const Bytes& png) {
    DecodedImage fast, slow, chosen;
    // Starts with a text libpng would not give, so if decodeImage fails without setting a message,
    // the comparison below notices.
    std::string slowError, chosenError = "unset";
    EXPECT_FALSE(engine::detail::decodePngFast(png.data(), png.size(), fast));
    // A refusal may come late, after much of the data has been inflated, and even then no partial
    // pixels may be left in the result.
    EXPECT_TRUE(fast.rgba.empty());
    const bool slowOk = engine::detail::decodePngLibpng(png.data(), png.size(), slow, slowError);
    const bool chosenOk = engine::detail::decodeImage(png.data(), png.size(), chosen, chosenError);
    // Whether the file decodes is libpng's decision: some of these files are valid, others are
    // damaged. Only agreement is checked.
    EXPECT_EQ(chosenOk, slowOk);
    if (!slowOk) {
        EXPECT_EQ(chosenError, slowError);
    }
    EXPECT_EQ(chosen.width, slow.width);
    EXPECT_TRUE(chosen.rgba == slow.rgba);
}

}  // namespace

TEST(MediaPngFastTest, EveryFilterWidthAndChunkingGivesLibpngsPixels) {
    struct Case {
        uint32_t w, h;
        int colourType;
        int filters;  // libpng's writer; 0: our writer, filters cycling per row
        size_t idatBytes;
        uint32_t firstFilter;  // our writer's, for the first row
    };
    const int each[] = {PNG_FILTER_NONE, PNG_FILTER_SUB,   PNG_FILTER_UP,
                        PNG_FILTER_AVG,  PNG_FILTER_PAETH, PNG_ALL_FILTERS};
    std::vector<Case> cases;
    // With a width of 1 no byte has a left neighbour, so Sub, Average and Paeth run entirely on
    // their edge case.
    for (int colourType : {PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGBA})
        for (uint32_t w : {1u, 3u, 257u}) {
            for (int f : each) cases.push_back({w, 11, colourType, f, 8192, 0});
            // One IDAT, many tiny ones, a few; each filter on the first row.
            const size_t idatBytes[] = {1 << 20, 7, 500};
            // first % 3 picks the chunk size: 0 and 3 put everything in one IDAT, 1 and 4 use
            // 7-byte chunks, 2 uses 500. The 23 rows run through the five filters more than four
            // times.
            for (uint32_t first = 0; first < 5; ++first)
                cases.push_back({w, 23, colourType, 0, idatBytes[first % 3], first});
        }
    cases.push_back({300, 400, PNG_COLOR_TYPE_RGBA, PNG_ALL_FILTERS, 8192, 0});  // a cover's size
    cases.push_back({750, 128, PNG_COLOR_TYPE_RGB, PNG_ALL_FILTERS, 1 << 16, 0});
    uint32_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " type " +
                     std::to_string(c.colourType) + " filters " + std::to_string(c.filters) + " idat " +
                     std::to_string(c.idatBytes) + " first " + std::to_string(c.firstFilter));
        const int channels = c.colourType == PNG_COLOR_TYPE_RGBA ? 4 : 3;
        const Bytes px = samples(c.w, c.h, channels, seed++);
        // Zero can stand for our own writer because libpng's filter flags are bit masks, and even
        // PNG_FILTER_NONE is not zero.
        const Bytes png = c.filters ? libpngWrite(c.w, c.h, c.colourType, 8, px, c.filters, c.idatBytes)
                                    : ourWrite(c.w, c.h, c.colourType, px, c.idatBytes, {}, c.firstFilter);
        const Bytes rgba = rgbaOf(px, channels);
        expectFastMatchesLibpng(png, &rgba);
    }
}

TEST(MediaPngFastTest, ChunksThatLeaveThePixelsAloneAreTaken) {
    const Bytes px = samples(5, 4, 4, 7);
    const Bytes plain = ourWrite(5, 4, 6, px, 8);
    // A tEXt chunk is a keyword, a zero byte and then the text.
    const Bytes text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'};
    const Bytes phys = {0, 0, 11, 19, 0, 0, 11, 19, 1};
    const Bytes time = {0x07, 0xEA, 12, 31, 23, 59, 0};
    // IEND is the last chunk, so inserting at its index lands after the final IDAT and leaves the
    // run of IDATs unbroken.
    const size_t iend = chunksOf(plain).size() - 1;
    for (const Bytes& png : {withChunk(plain, 1, "tEXt", text), withChunk(plain, 1, "pHYs", phys),
                             withChunk(plain, iend, "tIME", time), withChunk(plain, iend, "tEXt", text)}) {
        const Bytes rgba = rgbaOf(px, 4);
        expectFastMatchesLibpng(png, &rgba);
    }
}

TEST(MediaPngFastTest, OtherKindsAndDamagedFilesGetLibpngsResult) {
    const Bytes rgb = samples(33, 17, 3, 3), rgba = samples(33, 17, 4, 4);
    const Bytes good = ourWrite(33, 17, 2, rgb, 100);
    // Each row is a filter byte and 33 * 3 colour bytes, 100 in all, so the inflated data is 1700
    // bytes.
    const size_t rawSize = 17 * (33 * 3 + 1);
    struct Case {
        const char* what;
        Bytes png;
    };
    const Bytes gray(33 * 17, 0x80), index(33 * 17, 7);
    Bytes wide(33 * 17 * 8);  // 16-bit RGBA
    for (size_t i = 0; i < wide.size(); ++i) wide[i] = uint8_t(i * 31);
    // Every file here has correct chunk CRCs, so what decides each case is the content and not a
    // checksum on the chunk. `good` holds at least 561 bytes of noise in IDATs of 100, so indexes
    // 2 and 3 fall among its IDATs.
    const std::vector<Case> cases = {
        {"palette", libpngWrite(33, 17, PNG_COLOR_TYPE_PALETTE, 8, index, PNG_ALL_FILTERS)},
        {"gray", libpngWrite(33, 17, PNG_COLOR_TYPE_GRAY, 8, gray, PNG_ALL_FILTERS)},
        {"16-bit", libpngWrite(33, 17, PNG_COLOR_TYPE_RGBA, 16, wide, PNG_ALL_FILTERS)},
        {"interlaced",
         libpngWrite(33, 17, PNG_COLOR_TYPE_RGBA, 8, rgba, PNG_ALL_FILTERS, 8192, PNG_INTERLACE_ADAM7)},
        {"gAMA", withChunk(good, 1, "gAMA", {0, 0, 0x75, 0x30})},  // gamma 0.3: libpng converts
        {"tRNS", withChunk(good, 1, "tRNS", {0, rgb[0], 0, rgb[1], 0, rgb[2]})},
        {"sRGB", withChunk(good, 1, "sRGB", {0})},
        {"cHRM", withChunk(good, 1, "cHRM", Bytes(32, 1))},
        {"sBIT", withChunk(good, 1, "sBIT", {5, 6, 5})},
        {"unknown ancillary chunk", withChunk(good, 1, "prVt", {1, 2, 3})},
        {"unknown critical chunk", withChunk(good, 1, "CRIT", {1, 2, 3})},
        {"chunk name not letters", withChunk(good, 1, "ab1c", {1})},
        {"IDATs split by a chunk", withChunk(good, 3, "tEXt", {'a', 0, 'b'})},
        {"empty IDAT", withChunk(good, 2, "IDAT", {})},
        {"no IDAT",
         [&good] {
             std::vector<Chunk> chunks;
             for (Chunk& c : chunksOf(good))
                 if (c.type != "IDAT") chunks.push_back(std::move(c));
             return join(chunks);
         }()},
        {"truncated IDAT", withIdat(good, [](const Bytes& z) { return Bytes(z.begin(), z.end() - 40); })},
        {"bad zlib stream", withIdat(good,
                                     [](const Bytes& z) {
                                         Bytes bad = z;
                                         // Starting at byte 10 spares the two-byte zlib header, so
                                         // the damage lies in the deflated data itself.
                                         for (size_t i = 10; i < bad.size(); i += 3) bad[i] ^= 0xA5;
                                         return bad;
                                     })},
        {"bad Adler-32", withIdat(good,
                                  [](const Bytes& z) {
                                      Bytes bad = z;
                                      // The stream ends with its Adler-32, so all the pixels still
                                      // inflate correctly and only the final checksum disagrees.
                                      bad.back() ^= 1;
                                      return bad;
                                  })},
        {"bad filter byte", withIdat(good,
                                     [rawSize](const Bytes& z) {
                                         Bytes raw = inflated(z, rawSize);
                                         // Row 5 begins at byte 500, and its first byte is the
                                         // filter. Filters run from 0 to 4, so 5 is the first
                                         // value with no meaning.
                                         raw[(33 * 3 + 1) * 5] = 5;
                                         return deflated(raw);
                                     })},
        {"more data than the image", withIdat(good,
                                              [rawSize](const Bytes& z) {
                                                  Bytes raw = inflated(z, rawSize);
                                                  // A hundred zeros look like one more complete row
                                                  // with filter 0, so only the image height shows that
                                                  // they are too many.
                                                  raw.insert(raw.end(), 100, 0);
                                                  return deflated(raw);
                                              })},
        {"less data than the image", withIdat(good,
                                              [rawSize](const Bytes& z) {
                                                  Bytes raw = inflated(z, rawSize);
                                                  // The last row lacks one byte, but the stream is
                                                  // compressed anew and is complete, with a matching
                                                  // Adler-32. Only its length gives it away.
                                                  raw.resize(raw.size() - 1);
                                                  return deflated(raw);
                                              })},
        {"bytes after the zlib stream", withIdat(good,
                                                 [](const Bytes& z) {
                                                     Bytes more = z;
                                                     more.insert(more.end(), {1, 2, 3, 4});
                                                     return more;
                                                 })},
        // The stream reaches back 2 KiB while its header declares a
        // 256-byte window: zlib refuses it, libdeflate would not.
        {"window smaller than the data",
         withIdat(good,
                  [](const Bytes&) {
                      Bytes raw;
                      std::mt19937 rng(5);
                      // Rows 0 to 7 are noise, with no matches of their own to speak of. Each
                      // later row repeats the one eight rows up, 8 * 100 = 800 bytes back, so
                      // deflate has to use distances well beyond 256.
                      for (uint32_t y = 0; y < 17; ++y) {
                          raw.push_back(0);
                          for (int i = 0; i < 33 * 3; ++i)
                              raw.push_back(y < 8 ? uint8_t(rng()) : raw[raw.size() - 800]);
                      }
                      Bytes z = deflated(raw);
                      z[0] = 0x08;  // deflate, 256-byte window
                      const unsigned level = z[1] & 0xE0u;
                      // The two header bytes, read as one big-endian number, must be a multiple of
                      // 31. With level bits 0x80, 2048 + 128 leaves 6, so 25 is added and the byte
                      // becomes 0x99: 2201 = 71 * 31. The outer % 31 turns 31 into 0 when nothing
                      // needs adding.
                      z[1] = uint8_t(level | (31 - (z[0] * 256u + level) % 31) % 31);
                      return z;
                  })},
        {"IEND with data",
         [&good] {
             std::vector<Chunk> chunks = chunksOf(good);
             // IEND is normally empty; join gives this one a matching length and CRC, so the extra
             // byte is its only oddity.
             chunks.back().data = {1};
             return join(chunks);
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectLeftToLibpng(c.png);
    }
}

TEST(MediaPngFastTest, SamplePackPicturesGiveLibpngsPixels) {
    size_t pictures = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(STORYHUB_ASSETS_DIR)) {
        // The comparison is exact, so a file ending in ".PNG" is passed over.
        if (entry.path().extension() != ".png") continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses round the first iterator keep the line from being read as a
        // function declaration.
        const Bytes png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // No source pixels exist for these, so libpng is the only reference. Every picture must
        // also be one the fast path takes, or the helper fails.
        expectFastMatchesLibpng(png);
        ++pictures;
    }
    // Without this, a directory holding no PNG files would pass with nothing tested.
    EXPECT_GT(pictures, 0u);
}
