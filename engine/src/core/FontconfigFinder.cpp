// Fallback fonts chosen by fontconfig, where the engine is built with it
// (the desktop); a phone build has none and searches its fonts folder.
#include "core/FontChain.h"

#if STORYHUB_HAVE_FONTCONFIG

#include <fontconfig/fontconfig.h>

#include "engine/Log.h"

namespace engine::detail {

namespace {

// Asks fontconfig to rank its faces for sans-serif text holding a character, and returns at most
// four that really have it. The finder owns the configuration it is made with and destroys it at
// the end. When that cannot be loaded, or fontconfig is not built in, the factory returns null.
class FontconfigFinder : public FontFinder {
public:
    explicit FontconfigFinder(FcConfig* config) : config_(config) {}
    ~FontconfigFinder() override { FcConfigDestroy(config_); }
    FontconfigFinder(const FontconfigFinder&) = delete;
    FontconfigFinder& operator=(const FontconfigFinder&) = delete;

    std::vector<FontFile> candidates(char32_t cp) override {
        std::vector<FontFile> out;
        // The faces fontconfig would use for sans-serif text holding this
        // character, in its order of preference.
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
        FcCharSet* chars = FcCharSetCreate();
        FcCharSetAddChar(chars, cp);
        FcPatternAddCharSet(pattern, FC_CHARSET, chars);
        // The pattern keeps its own reference to the set, so ours can go at once.
        FcCharSetDestroy(chars);
        // Both substitutions have to come before the sort, which expects a completed pattern.
        FcConfigSubstitute(config_, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcFontSet* set = FcFontSort(config_, pattern, FcFalse, nullptr, &result);
        FcPatternDestroy(pattern);
        if (!set) return out;
        for (int i = 0; i < set->nfont && out.size() < 4; ++i) {
            FcPattern* font = set->fonts[i];
            FcCharSet* has = nullptr;
            FcChar8* file = nullptr;
            int index = 0;
            // The sort ranks by overall closeness and also returns faces without the character, so
            // each is checked.
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, cp))
                continue;
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            // The path is copied here, since the string belongs to the set destroyed below. The
            // index stays 0 when the face names none.
            out.push_back(FontFile{reinterpret_cast<const char*>(file), index});
        }
        FcFontSetDestroy(set);
        return out;
    }

private:
    FcConfig* config_;
};

}  // namespace

std::unique_ptr<FontFinder> makeFontconfigFinder() {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        log("FONT: fontconfig cannot load its configuration: no fallback fonts");
        return nullptr;
    }
    return std::make_unique<FontconfigFinder>(config);
}

}  // namespace engine::detail

#else

namespace engine::detail {

std::unique_ptr<FontFinder> makeFontconfigFinder() { return nullptr; }

}  // namespace engine::detail

#endif
