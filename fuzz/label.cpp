// Fuzzes a label's layout and rasterising with any text, as a story's name
// or description from the content file reaches one: the first bytes choose
// the maximum line width, the maximum number of lines and the alignment, the
// rest is the text (any bytes; not always UTF-8).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/Label.h"
#include "engine/Ref.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const float maxWidth = data[0] < 32 ? 0.f : float(data[0]);
    const int maxLines = data[1] & 7;
    const auto align = engine::TextHAlignment((data[1] >> 3) % 3);
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    engine::Label* label = engine::Label::createWithTTF(text, fuzz::sampleAssets() + "fonts/Roboto-Light.ttf",
                                                        20, maxWidth, align);
    FUZZ_CHECK(label != nullptr);
    label->setMaxLines(maxLines);
    const std::vector<std::string>& lines = label->getLines();
    if (maxLines > 0) FUZZ_CHECK(lines.size() <= size_t(maxLines));
    for (const std::string& line : lines) FUZZ_CHECK(fuzz::isUtf8(line));
    FUZZ_CHECK(label->getContentSize().height == float(lines.size()) * label->getLineHeight());
    int w = 0, h = 0;
    label->getBitmapSize(w, h);
    std::vector<uint8_t> out;
    // The top, a band across the middle, and a window past the right edge.
    label->rasterize(0, 0, w, std::min(h, 64), out);
    FUZZ_CHECK(out.size() == size_t(w) * size_t(std::min(h, 64)));
    label->rasterize(-5, h / 2 - 8, w / 2 + 10, 16, out);
    label->rasterize(w - 4, 0, 8, h, out);
    engine::PoolManager::drain();
    return 0;
}
