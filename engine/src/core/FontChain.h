// FontChain: a label's own font, then the process's fallback fonts.
//
// Fallback fonts are found through a FontFinder (fontconfig on the desktop,
// the system fonts folder on a phone) the first time a character is missing
// from every font found so far, and are kept in the order found, so that
// every label draws a character with the same font. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Font.h"

namespace engine::detail {

// One face of a font file.
struct FontFile {
    std::string path;
    int index = 0;
};

// Finds font files that may draw a character.
class FontFinder {
public:
    virtual ~FontFinder() = default;
    // Faces that have a glyph for `cp`, best first; empty when none.
    virtual std::vector<FontFile> candidates(char32_t cp) = 0;
};

// Searches the font files of one folder (not its sub-folders).
std::unique_ptr<FontFinder> makeFolderFinder(const std::string& dir);
// fontconfig's choice; null where the engine is built without it.
std::unique_ptr<FontFinder> makeFontconfigFinder();

class FallbackFonts {
public:
    static FallbackFonts& instance();
    // The first fallback font with a glyph for `cp`, finding one when none
    // found so far has it; null when no font can draw it.
    Font* fontFor(char32_t cp);
    // Forgets the fonts found and the finder (a new folder setting).
    void reset();

private:
    FontFinder& finder();
    std::vector<std::shared_ptr<Font>> fonts_;
    // Code point -> index in fonts_, -1 when no font has it.
    std::unordered_map<char32_t, int> byChar_;
    std::unique_ptr<FontFinder> finder_;
    bool reportedMissing_ = false;
};

class FontChain {
public:
    explicit FontChain(std::shared_ptr<Font> primary = nullptr) : primary_(std::move(primary)) {}
    Font* primary() const { return primary_.get(); }
    // The first font of the chain that can draw `cp`; null when none can.
    Font* fontFor(char32_t cp) const {
        if (primary_ && primary_->hasGlyph(cp)) return primary_.get();
        return FallbackFonts::instance().fontFor(cp);
    }

private:
    std::shared_ptr<Font> primary_;
};

// The named font file (resolved by FileUtils), else the engine's default
// font, each unusable file reported once per process; `resolved` is the
// file used ("" if none could be loaded).
std::shared_ptr<Font> resolveFont(const std::string& file, std::string& resolved);
std::string& defaultFontFile();

// Characters that show nothing by themselves: controls, format and
// separator characters, variation selectors. No font is needed for them.
bool drawsNothing(char32_t cp);

}  // namespace engine::detail
