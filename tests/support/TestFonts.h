// Debian's Noto fonts (installed by scripts/install-deps), for tests of text
// in other scripts, and a system fonts folder made of them.
//
//   TestFontsFolder fonts({kNotoArabic, kNotoCjk});  // labels fall back to these only
//
// While the object lives, the engine searches that folder for fallback fonts
// instead of asking fontconfig; the platform's way comes back after it.
#pragma once

#include <initializer_list>
#include <string>

#include "support/TempDir.h"

inline constexpr const char* kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
inline constexpr const char* kNotoArabic = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";
inline constexpr const char* kNotoHebrew = "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf";
inline constexpr const char* kNotoEmoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

class TestFontsFolder {
public:
    explicit TestFontsFolder(std::initializer_list<const char*> files);
    ~TestFontsFolder();
    TestFontsFolder(const TestFontsFolder&) = delete;
    TestFontsFolder& operator=(const TestFontsFolder&) = delete;
    const std::string& path() const { return dir_.path(); }

private:
    TempDir dir_;
};
