#include "pack/GlyphCheck.h"

#include "Config/PackDescription.h"
#include "engine/FontFallback.h"

namespace desktop {

namespace {

// The font of the screens' names and descriptions.
const char* const kTextFont = PackDescription::Font::kText;

// The text fields a screen draws, as the catalogue keeps them.
const char* const kShownFields[] = {"name", "description"};

}  // namespace

std::vector<std::string> glyphWarnings(const std::string& label, const AppRecord& record) {
    std::vector<std::string> lines;
    for (const char* field : kShownFields) {
        auto it = record.find(field);
        if (it == record.end()) continue;
        const std::u32string missing = engine::FontFallback::missingCharacters(it->second, kTextFont);
        if (missing.empty()) continue;
        std::string line = label + ": " + field + " has characters no font can draw:";
        for (size_t i = 0; i < missing.size(); ++i)
            line += (i ? ", " : " ") + engine::FontFallback::nameOf(missing[i]);
        lines.push_back(line + ": the app draws them as nothing");
    }
    return lines;
}

}  // namespace desktop
