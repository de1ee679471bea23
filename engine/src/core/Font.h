// Font: one FreeType face, shared by every label that uses the same file.
//
// Sizes are in points, and points are pixels (design points). The face is
// resized on each call, which is cheap; advances are cached per size.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Font {
public:
    // The face for this full path, loaded once per process. Null when the
    // file is not a usable font; `error` then says why (the caller logs).
    static std::shared_ptr<Font> load(const std::string& fullPath, std::string& error);

    const std::string& path() const { return path_; }
    // Font's own line height at `size`: (ascender - descender) scaled from
    // font units, or size * 1.2 when the face gives no such metrics.
    float lineHeight(float size) const;
    // Distance from the top of a line box of the font's own height down to
    // the baseline.
    float ascender(float size) const;

    // Whether the face has a glyph for the code point.
    bool hasGlyph(char32_t cp) const;

    // Advance of each code point at `size`, the kerning with the code point
    // before it included (the first one has none). Code points the face has
    // no glyph for advance 0.
    std::vector<float> advances(const std::u32string& text, float size) const;

    // Draws `text` into an 8-bit coverage bitmap (rows top-down), pen
    // starting at x, baseline at y. Coverage is combined with max() so that
    // overlapping glyphs do not saturate.
    void draw(const std::u32string& text, float size, float x, float y, std::vector<uint8_t>& bitmap,
              int width, int height) const;

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

private:
    Font() = default;
    bool setSize(float size) const;
    float glyphAdvance(uint32_t glyphIndex, float size) const;
    // Copies the glyph slot's coverage into the bitmap.
    void blit(float pen, float baseline, std::vector<uint8_t>& bitmap, int width, int height) const;

    std::string path_;
    std::vector<uint8_t> bytes_;  // the file, when the face reads it from memory
    void* face_ = nullptr;        // FT_Face, kept out of the header
    mutable std::unordered_map<uint64_t, float> advanceCache_;
    mutable long currentSize_ = -1;  // 26.6 fixed point
};

namespace detail {
// UTF-8 to code points; bytes that are not valid UTF-8 are skipped.
std::u32string decodeUtf8(const std::string& text);
std::string encodeUtf8(const std::u32string& text);
}  // namespace detail

}  // namespace engine
