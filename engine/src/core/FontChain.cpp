// The fallback fonts, the folder finder and the font file resolution that
// labels and `hub check` share.
#include "core/FontChain.h"

#include <dirent.h>

#include <hb.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <unordered_set>

#include "engine/FileUtils.h"
#include "engine/FontFallback.h"
#include "engine/Log.h"

namespace engine::detail {

namespace {

// Picks the fonts that text is drawn with: a named file or else the default one, and for a
// character that font lacks, a fallback face. A fallback request goes from the per-character cache
// to the fonts already found, and only then to the finder, whose candidates are loaded in turn
// until one has the glyph. The finder is built on first need from the folder setting, so a change
// of setting has to drop it together with every cached answer.
std::string& systemFontsFolder() {
    static std::string dir;
    return dir;
}

// Each unusable font file is reported once per process, not once per label:
// a screen builds dozens of labels with the same font.
bool firstReport(const std::string& fullPath) {
    // The set is keyed by path alone and asking also marks the path, so a file that later fails
    // for another reason stays silent.
    static std::unordered_set<std::string> reported;
    return reported.insert(fullPath).second;
}

std::shared_ptr<Font> tryLoad(const std::string& path, std::string& fullPath, std::string& error) {
    FileUtils* fu = FileUtils::getInstance();
    // Set before the existence check, because callers name this path in their log line when
    // loading fails.
    fullPath = fu->fullPathForFilename(path);
    if (!fu->isFileExist(fullPath)) {
        error = "file not found";
        return nullptr;
    }
    return Font::load(fullPath, error);
}

std::string lower(std::string s) {
    // The cast matters for bytes above 0x7F: where char is signed they would be negative, which
    // std::tolower does not accept.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool isFontFileName(const std::string& name) {
    const std::string n = lower(name);
    for (const char* ext : {".ttf", ".otf", ".ttc", ".otc"}) {
        const size_t len = std::char_traits<char>::length(ext);
        // The strict > means a file named just ".ttf" does not count as a font.
        if (n.size() > len && n.compare(n.size() - len, len, ext) == 0) return true;
    }
    return false;
}

// Upright regular faces first: a fallback should look like body text.
int styleRank(const std::string& name) {
    const std::string n = lower(name);
    int rank = 0;
    // Each word found adds one, so "NotoSans-SemiBold.ttf" ranks 2 (bold, semi) and sorts after
    // "NotoSans-Regular.ttf" at 0.
    for (const char* style : {"bold", "italic", "oblique", "light", "thin", "medium", "black", "semi",
                              "extra", "condensed", "mono", "serif"})
        if (n.find(style) != std::string::npos) ++rank;
    return rank;
}

// The faces of a folder's font files with what they cover, read once.
class FolderFinder : public FontFinder {
public:
    explicit FolderFinder(std::string dir) : dir_(std::move(dir)) {}

    std::vector<FontFile> candidates(char32_t cp) override {
        scan();
        std::vector<FontFile> out;
        for (const Face& face : faces_) {
            // Finds the first range that starts after cp, so only the range before it can hold cp.
            // With ranges 20-7E and A0-FF, 0x80 lands on the second; the one before ends at 7E, so
            // the face is left out. This relies on the ranges being sorted and disjoint.
            auto it = std::upper_bound(
                face.ranges.begin(), face.ranges.end(), cp,
                [](char32_t c, const std::pair<char32_t, char32_t>& r) { return c < r.first; });
            if (it != face.ranges.begin() && std::prev(it)->second >= cp) out.push_back(face.file);
        }
        return out;
    }

private:
    struct Face {
        FontFile file;
        CharRanges ranges;
    };

    void scan() {
        if (scanned_) return;
        // Set before the folder is opened, so an unreadable folder is logged once by this finder
        // and not tried again for each character.
        scanned_ = true;
        std::vector<std::string> names;
        DIR* d = opendir(dir_.c_str());
        if (!d) {
            log("FONT: the system fonts folder %s cannot be read: no fallback fonts", dir_.c_str());
            return;
        }
        while (dirent* e = readdir(d))
            if (isFontFileName(e->d_name)) names.emplace_back(e->d_name);
        closedir(d);
        // readdir gives names in no particular order; the tie-break by name keeps the choice of
        // fallback the same from run to run.
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            const int ra = styleRank(a), rb = styleRank(b);
            return ra != rb ? ra < rb : a < b;
        });
        const std::string base = dir_.empty() || dir_.back() == '/' ? dir_ : dir_ + "/";
        for (const std::string& name : names) {
            std::vector<CharRanges> coverage;
            if (!readFontCoverage(base + name, coverage)) continue;
            // The position in the coverage list becomes the face index given to Font::load, so a
            // file's faces must be listed in file order with none left out.
            for (size_t i = 0; i < coverage.size(); ++i)
                faces_.push_back(Face{FontFile{base + name, int(i)}, std::move(coverage[i])});
        }
    }

    std::string dir_;
    bool scanned_ = false;
    std::vector<Face> faces_;
};

}  // namespace

std::unique_ptr<FontFinder> makeFolderFinder(const std::string& dir) {
    return std::make_unique<FolderFinder>(dir);
}

std::string& defaultFontFile() {
    static std::string file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    return file;
}

std::shared_ptr<Font> resolveFont(const std::string& file, std::string& resolved) {
    std::string full, error;
    if (!file.empty()) {
        if (auto font = tryLoad(file, full, error)) {
            resolved = full;
            return font;
        }
        if (firstReport(full))
            log("FONT: cannot use %s (%s), using the default font %s", full.c_str(), error.c_str(),
                defaultFontFile().c_str());
    }
    if (auto font = tryLoad(defaultFontFile(), full, error)) {
        resolved = full;
        return font;
    }
    if (firstReport(full))
        log("FONT: default font %s unusable (%s), text is not shown", full.c_str(), error.c_str());
    // The caller's string may still hold an earlier path; empty is the sign that nothing was
    // loaded.
    resolved.clear();
    return nullptr;
}

bool drawsNothing(char32_t cp) {
    // Variation selectors are tested by range because Unicode classes them as nonspacing marks,
    // which the switch below does not list.
    if ((cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF)) return true;
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), cp)) {
        case HB_UNICODE_GENERAL_CATEGORY_CONTROL:
        case HB_UNICODE_GENERAL_CATEGORY_FORMAT:
        case HB_UNICODE_GENERAL_CATEGORY_LINE_SEPARATOR:
        case HB_UNICODE_GENERAL_CATEGORY_PARAGRAPH_SEPARATOR:
        case HB_UNICODE_GENERAL_CATEGORY_SURROGATE:
            return true;
        default:
            return false;
    }
}

FallbackFonts& FallbackFonts::instance() {
    static FallbackFonts fonts;
    return fonts;
}

// byChar_ holds indexes into fonts_, so the two must be cleared together. The references held here
// are dropped too: don't keep a Font* from fontFor across a reset.
void FallbackFonts::reset() {
    fonts_.clear();
    byChar_.clear();
    finder_.reset();
    reportedMissing_ = false;
}

FontFinder& FallbackFonts::finder() {
    if (!finder_) {
        const std::string& dir = systemFontsFolder();
        // A folder that was set explicitly bypasses fontconfig; without one, fontconfig is tried
        // first and "/system/fonts" is used when it gives no finder.
        if (dir.empty()) finder_ = makeFontconfigFinder();
        if (!finder_) finder_ = makeFolderFinder(dir.empty() ? "/system/fonts" : dir);
    }
    return *finder_;
}

Font* FallbackFonts::fontFor(char32_t cp) {
    auto known = byChar_.find(cp);
    if (known != byChar_.end()) return known->second < 0 ? nullptr : fonts_[size_t(known->second)].get();
    int found = -1;
    for (size_t i = 0; i < fonts_.size() && found < 0; ++i)
        if (fonts_[i]->hasGlyph(cp)) found = int(i);
    // Characters that draw nothing skip the search and the report, but are still cached below as
    // -1.
    if (found < 0 && !drawsNothing(cp)) {
        for (const FontFile& file : finder().candidates(cp)) {
            std::string error;
            std::shared_ptr<Font> font = Font::load(file.path, error, file.index);
            if (!font) {
                if (firstReport(file.path)) log("FONT: cannot use %s (%s)", file.path.c_str(), error.c_str());
                continue;
            }
            // The finder's word is checked against the loaded face itself, so a wrong candidate
            // only costs a load.
            if (!font->hasGlyph(cp)) continue;
            auto same = std::find(fonts_.begin(), fonts_.end(), font);
            // For a new font this is the old size of fonts_, the index push_back is about to give
            // it: with two fonts held, 2.
            found = int(same - fonts_.begin());
            if (same == fonts_.end()) fonts_.push_back(font);
            break;
        }
        if (found < 0 && !reportedMissing_) {
            reportedMissing_ = true;
            log("FONT: no font can draw %s (nor, from now on, other characters no font has: they draw as "
                "nothing)",
                FontFallback::nameOf(cp).c_str());
        }
    }
    // Failures are cached as well, so a missing character is searched for once until the next
    // reset.
    byChar_.emplace(cp, found);
    return found < 0 ? nullptr : fonts_[size_t(found)].get();
}

}  // namespace engine::detail

namespace engine {

void FontFallback::setSystemFontsFolder(const std::string& dir) {
    detail::systemFontsFolder() = dir;
    detail::FallbackFonts::instance().reset();
}

const std::string& FontFallback::getSystemFontsFolder() { return detail::systemFontsFolder(); }

std::u32string FontFallback::missingCharacters(const std::string& text, const std::string& fontFile) {
    std::string resolved;
    const detail::FontChain chain(detail::resolveFont(fontFile, resolved));
    std::u32string missing;
    std::unordered_set<char32_t> seen;
    for (char32_t cp : detail::decodeUtf8(text)) {
        // Inserting first makes each character count once, so the result lists missing ones in
        // order of first appearance.
        if (!seen.insert(cp).second || detail::drawsNothing(cp)) continue;
        if (!chain.fontFor(cp)) missing.push_back(cp);
    }
    return missing;
}

std::string FontFallback::nameOf(char32_t cp) {
    char code[16];
    // %04X pads but never cuts: 'A' gives U+0041, while 0x1F600 gives U+1F600.
    std::snprintf(code, sizeof code, "U+%04X", unsigned(cp));
    return std::string(code) + " \"" + detail::encodeUtf8(std::u32string(1, cp)) + "\"";
}

}  // namespace engine
