// FontFallback: where labels find glyphs their own font lacks.
//
// A label draws each character with the first font of its chain that has
// it: the label's own font, then fallback fonts, found once per process for
// the characters the chain still lacks and kept in the order found. On a
// phone they come from the system fonts folder; where the engine is built
// with fontconfig (the desktop) fontconfig finds them, unless a folder is
// set, which is then searched instead (so that the phone's way can be tried
// anywhere).
// Set the folder before labels are made: labels laid out earlier keep the
// glyphs they found. Main thread only.
#pragma once

#include <string>

namespace engine {

class FontFallback {
public:
    // The folder of system fonts to search ("/system/fonts" on a phone);
    // empty: the platform's own way (fontconfig where built with it, else
    // "/system/fonts"). Forgets the fallbacks found so far.
    static void setSystemFontsFolder(const std::string& dir);
    static const std::string& getSystemFontsFolder();

    // The characters of UTF-8 `text` that no font of the chain of `fontFile`
    // (resolved as a label resolves it) can draw, each once, in the order
    // they first appear. Characters that draw nothing anyway (controls,
    // format and layout characters, variation selectors) are not listed.
    static std::u32string missingCharacters(const std::string& text, const std::string& fontFile);
    // A character as reports name it: U+4E2D "中".
    static std::string nameOf(char32_t cp);
};

}  // namespace engine
