// CPU decoding of PNG and JPEG files into RGBA8, rows top-down.
//
// Reading the header is cheap and allocates no pixels: it gives the size and
// refuses what could never be drawn (too large, truncated) before anything
// big is allocated. Decoding the pixels is the expensive step, done when a
// picture is first needed.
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

struct ImageHeader {
    int width = 0;
    int height = 0;
};

// Pictures larger than this on either side are refused. 4096 is the
// texture-size limit of many phone GPUs (GLES2 only promises 64; 4096 is the
// common floor in practice), so a picture refused here would not show on a
// phone either, and one picture can never take more than 64 MiB of pixels.
// The sample pack's largest picture is 2048.
constexpr int kMaxImageSide = 4096;
// Files larger than this are not read at all: twice what the largest
// picture takes stored without compression.
constexpr size_t kMaxImageFileBytes = size_t(128) << 20;

// Whether a picture of w x h pixels may be decoded: neither side 0 nor over
// kMaxImageSide. False with the reason in `error`.
bool sizeAcceptable(unsigned long w, unsigned long h, std::string& error);

// Signature, size and structure of a PNG (every chunk present up to IEND,
// critical chunks' CRCs right) or JPEG (a complete header up to the first
// scan). False with a short reason in `error` (no log line: the caller names
// the file).
bool readImageHeader(const uint8_t* data, size_t size, ImageHeader& header, std::string& error);

// Detects the format from the file's signature and decodes the pixels, after
// the same checks as readImageHeader. False with a short reason in `error`.
bool decodeImage(const uint8_t* data, size_t size, DecodedImage& out, std::string& error);

// The two PNG decoders behind decodeImage, apart for the tests, the fuzz
// target and the benchmark. decodePngFast takes only 8-bit RGB and RGBA files
// that libpng would decode unchanged, and only when all is well; otherwise it
// returns false (with no reason) and decodeImage uses decodePngLibpng, whose
// result it then is. Where both succeed, the pixels are the same.
bool decodePngFast(const uint8_t* data, size_t size, DecodedImage& out);
bool decodePngLibpng(const uint8_t* data, size_t size, DecodedImage& out, std::string& error);

// Premultiplies straight RGBA8 by its alpha where it lies, rounding to nearest.
void premultiplyAlpha(uint8_t* rgba, size_t pixels);

}  // namespace detail
}  // namespace engine
