// GeneratedCatalogue: catalogues a publisher might make, written as packs
// the app reads like its own, for the tests, the monkey (`hub --catalogue
// KIND`) and the gallery.
//
// A kind is
//   "N"        N stories (1 to 999) with names and descriptions of ordinary
//              length, the first min(N, 5) of them featured;
//   "long"     14 stories with long names (several lines, a word longer
//              than a cover, no spaces at all) and descriptions from a
//              sentence to 64 KB;
//   "scripts"  12 stories named and described in other scripts: accented
//              Latin, Chinese, Japanese, Korean, Arabic, Hebrew, Cyrillic,
//              Devanagari, Thai, emoji and mixes of them.
//
// A pack is a folder with the layout of the sample pack: a copy of the base
// pack (its pictures, sounds, fonts and property list; the app reads only
// what lies inside a pack) with a generated kiv/Source.json. Story k is
// coded "story" plus three digits ("story007"): its pictures are
// "story007_cover.png" and so on, hard links to the copies of the base
// pack's stories' pictures taken in turn, in the order of its content file,
// so every story has its own file names (a script can aim at
// `@story007_cover.png`) and nothing is copied twice.
#pragma once

#include <string>
#include <vector>

namespace desktop {
namespace generatedCatalogue {

struct Story {
    int number = 0;    // 1-based, its order in the grid
    std::string code;  // "story007": the first 8 characters of its icon
    std::string name;
    std::string description;
    std::string type;         // "new", "updata" or ""
    std::string contentType;  // "JP" or "WS"
    std::string ratings;      // "4.6,12873"
    bool featured = false;    // in the carousel, in the order of the numbers
};

// True for the kinds above.
bool isKind(const std::string& kind);
// The kinds the monkey walks with `--catalogue mixed`, in turn.
const std::vector<std::string>& monkeyKinds();

// The stories of a kind (empty for an unknown kind).
std::vector<Story> stories(const std::string& kind);
// The content file of a kind: a JSON array of the sixteen members per story.
std::string contentFile(const std::string& kind);

// Writes the pack of `kind` into `folder` (created; it must not hold a pack
// already) from the base pack `basePack` (the sample pack's layout). False
// with a one-line reason in `error`.
bool writePack(const std::string& kind, const std::string& basePack, const std::string& folder,
               std::string& error);

}  // namespace generatedCatalogue
}  // namespace desktop
