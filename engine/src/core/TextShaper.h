// TextShaper: a paragraph or a line of a label through its font chain.
//
// Text is split into runs of one bidi level (FriBidi), one script and one
// font of the chain; each run is shaped by HarfBuzz. Runs in the label's own
// font of scripts that need no shaping (Latin, Greek, Cyrillic and the
// characters common to all) are placed as labels always placed them:
// FreeType's hinted advances and the font's 'kern' table, no ligatures, so
// that text in the pack's fonts measures as before. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/FontChain.h"

struct hb_buffer_t;

namespace engine::detail {

struct ShapedGlyph {
    const Font* font;
    uint32_t glyph;
    // Pen position from the line's left end, and the glyph's offset up from
    // the baseline, in points.
    float x, y;
};

class TextShaper {
public:
    TextShaper(const FontChain& chain, float size);
    ~TextShaper();
    TextShaper(const TextShaper&) = delete;
    TextShaper& operator=(const TextShaper&) = delete;

    // The advance of each code point of a paragraph, in logical order: what
    // its lines are measured with. `rtl` comes back true when the
    // paragraph's first strong character is right-to-left.
    std::vector<float> measure(const std::u32string& para, bool& rtl);

    // The glyphs of text[from, to) laid out as one line, left to right as
    // they are seen; the rest of `text` is context for shaping. `rtl` is the
    // paragraph's direction. Returns the line's width.
    float shapeLine(const std::u32string& text, size_t from, size_t to, bool rtl,
                    std::vector<ShapedGlyph>& out);

private:
    struct Run {
        size_t start, end;
        uint8_t level;
        uint32_t script;  // hb_script_t
        const Font* font;
        bool legacy;  // placed with FreeType's metrics
        bool direct;  // legacy, and each character is its own glyph
    };
    struct RunGlyph {
        uint32_t glyph, cluster;
        float advance, dx, dy;  // HarfBuzz's placing (not for legacy runs)
    };
    // Bidi levels of text[from, to) (all 0 or 1 without any bidi character).
    void levels(const std::u32string& text, size_t from, size_t to, bool& rtl, bool detect);
    void itemize(const std::u32string& text, size_t from, size_t to);
    // Shapes one run into glyphs_, in the order they are seen.
    void shape(const std::u32string& text, const Run& run);

    const FontChain& chain_;
    float size_;
    hb_buffer_t* buffer_;
    std::vector<uint8_t> levels_;
    std::vector<Run> runs_;
    std::vector<RunGlyph> glyphs_;
};

}  // namespace engine::detail
