// Font: one face of a font file, shared by every label that uses it.
//
// FreeType rasterises its glyphs and gives the hinted advances and 'kern'
// table kerning that Latin labels have always been measured with; HarfBuzz
// (its own OpenType tables, through `shapingFont`) shapes runs for every
// other script. Faces with colour bitmaps only (emoji) are drawn from their
// bitmaps scaled to the size, as coverage.
// Sizes are in points, and points are pixels (design points). The face is
// resized on each call, which is cheap; advances are cached per size.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct hb_font_t;

namespace engine {

class Font {
public:
    // The face `faceIndex` of this full path, loaded once per process. Null
    // when the file is not a usable font; `error` then says why (the caller
    // logs).
    static std::shared_ptr<Font> load(const std::string& fullPath, std::string& error, int faceIndex = 0);

    const std::string& path() const { return path_; }
    int faceIndex() const { return faceIndex_; }
    // Font's own line height at `size`: (ascender - descender) scaled from
    // font units, or size * 1.2 when the face gives no such metrics.
    float lineHeight(float size) const;
    // Distance from the top of a line box of the font's own height down to
    // the baseline.
    float ascender(float size) const;

    // The face's glyph for a code point (0: none).
    uint32_t glyphIndex(char32_t cp) const;
    bool hasGlyph(char32_t cp) const { return glyphIndex(cp) != 0; }
    // FreeType's hinted advance of a glyph at `size`, and the 'kern' table's
    // kerning between two glyphs (0 without such a table).
    float glyphAdvance(uint32_t glyph, float size) const;
    float kerning(uint32_t left, uint32_t right, float size) const;

    // HarfBuzz's view of the face, its scale set to `size` (positions come
    // out in 1/64 points).
    hb_font_t* shapingFont(float size) const;

    // Draws one glyph into an 8-bit coverage bitmap (rows top-down) whose
    // top-left pixel is (originX, originY) of the whole picture: pen at x,
    // baseline at y. Coverage is combined with max() so that overlapping
    // glyphs do not saturate.
    void drawGlyph(uint32_t glyph, float size, float x, float y, int originX, int originY, uint8_t* bitmap,
                   int width, int height) const;

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

private:
    Font() = default;
    bool setSize(float size) const;
    // Points per pixel of the loaded glyph: 1, or size / strike for a face
    // of bitmaps only.
    float glyphScale(float size) const;
    // Copies the glyph slot's coverage into the bitmap.
    void blit(int left, int top, uint8_t* bitmap, int width, int height) const;
    void blitScaled(float scale, int left, int top, uint8_t* bitmap, int width, int height) const;

    std::string path_;
    int faceIndex_ = 0;
    void* face_ = nullptr;  // FT_Face, kept out of the header
    bool bitmapOnly_ = false;
    mutable hb_font_t* shaping_ = nullptr;
    mutable std::unordered_map<uint64_t, float> advanceCache_;
    // Glyphs of ASCII, most of every Latin text (-1: not looked up yet).
    mutable int32_t asciiGlyphs_[128];
    mutable long currentSize_ = -1;  // 26.6 fixed point
};

namespace detail {
// Code points a face has glyphs for, as sorted inclusive ranges.
using CharRanges = std::vector<std::pair<char32_t, char32_t>>;
// The coverage of every face of a font file, without keeping it open; false
// when FreeType cannot read it.
bool readFontCoverage(const std::string& path, std::vector<CharRanges>& faces);

// UTF-8 to code points; bytes that are not valid UTF-8 are skipped.
std::u32string decodeUtf8(const std::string& text);
std::string encodeUtf8(const std::u32string& text);
}  // namespace detail

}  // namespace engine
