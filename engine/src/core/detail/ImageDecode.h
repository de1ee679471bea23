// CPU decoding of PNG and JPEG files into RGBA8, rows top-down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
namespace detail {

struct DecodedImage {
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, straight alpha
    int width = 0;
    int height = 0;
};

// Pictures larger than this on either side are refused: a hostile or broken
// file must not make us allocate gigabytes.
constexpr int kMaxImageSide = 16384;

// Detects the format from the file's signature. False with a short reason in
// `error` (no log line: the caller names the file).
bool decodeImage(const uint8_t* data, size_t size, DecodedImage& out, std::string& error);

}  // namespace detail
}  // namespace engine
