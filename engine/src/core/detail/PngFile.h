// The layout of a PNG file, as the header reader and the fast decoder walk
// it: the signature, then chunks of a length, a type, data and a CRC.
#pragma once

#include <libdeflate.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace engine {
namespace detail {

inline bool isPng(const uint8_t* data, size_t size) {
    static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return size >= 8 && std::memcmp(data, kPngSignature, 8) == 0;
}

inline uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// A chunk's type as bigEndian32 reads it.
constexpr uint32_t chunkType(const char (&name)[5]) {
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 |
           uint32_t(uint8_t(name[2])) << 8 | uint32_t(uint8_t(name[3]));
}

// A PNG chunk: its type's four bytes, followed by `length` bytes of data
// and the CRC.
struct PngChunk {
    uint32_t length = 0;
    const uint8_t* type = nullptr;
};

// The chunk at `pos`, when the whole of it (length, type, data, CRC) lies
// within the file.
inline bool pngChunkAt(const uint8_t* data, size_t size, size_t pos, PngChunk& chunk) {
    if (size - pos < 12) return false;
    chunk.length = bigEndian32(data + pos);
    chunk.type = data + pos + 4;
    return chunk.length <= 0x7FFFFFFFu && chunk.length <= size - pos - 12;
}

inline bool pngChunkCrcRight(const PngChunk& c) {
    return libdeflate_crc32(0, c.type, size_t(c.length) + 4) == bigEndian32(c.type + 4 + c.length);
}

}  // namespace detail
}  // namespace engine
