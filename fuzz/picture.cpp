// Fuzzes picture decoding (Texture2D::createWithData, PNG and JPEG): the
// input is a picture file's bytes. A picture that is accepted has the size
// its pixels have, and a PNG that the fast path decodes, libpng decodes to
// the same pixels.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/detail/ImageDecode.h"
#include "engine/Ref.h"
#include "engine/Texture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::detail::DecodedImage fast;
    if (engine::detail::decodePngFast(data, size, fast)) {
        engine::detail::DecodedImage slow;
        std::string error;
        FUZZ_CHECK(engine::detail::decodePngLibpng(data, size, slow, error));
        FUZZ_CHECK(fast.width == slow.width && fast.height == slow.height && fast.rgba == slow.rgba);
    }
    const std::vector<uint8_t> bytes(data, data + size);
    engine::Texture2D* texture = engine::Texture2D::createWithData(bytes, "fuzz.png");
    if (!texture) return 0;
    FUZZ_CHECK(texture->getPixelsWide() > 0 && texture->getPixelsHigh() > 0);
    // Pixels may be decoded only when asked for; a file whose header reads
    // but whose pixels do not decode gives none.
    const std::vector<uint8_t>& pixels = texture->getPixels();
    FUZZ_CHECK(pixels.empty() ||
               pixels.size() == size_t(texture->getPixelsWide()) * size_t(texture->getPixelsHigh()) * 4);
    // Freed by the pool, as at the end of a frame.
    engine::PoolManager::drain();
    return 0;
}
