// The pictures, fonts and sounds of a pack as `hub check` judges them: each
// read through the engine's own rules and readers, once per path, and the
// picture sizes the layout depends on (every other size is free: icons, the
// heights of featured and introduction pictures, which the layout measures).
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "pack/CheckReport.h"
#include "pack/CheckedStory.h"
#include "pack/MemberChecks.h"

namespace desktop {
namespace check {

// A file of the pack as the app's readers take it, read once per path.
struct Picture {
    bool present = false;  // there, and not refused by the file rules
    bool decodes = false;
    int width = 0, height = 0;
    std::string fault;  // why it is refused or does not decode
};

class Pictures {
public:
    const Picture& read(const std::string& path);

private:
    static void decode(const std::string& path, Picture& p);

    std::unordered_map<std::string, Picture> cache_;
};

// The pictures the size rules compare others with.
struct Reference {
    std::string label;  // the story it belongs to
    Picture picture;
};
struct References {
    Reference cover;                        // the grid's first cover (common/ui/)
    std::map<std::string, Reference> page;  // the carousel's first page, per folder
};

// The grid's first cover and the carousel's first page in each folder, as
// the app places them.
References references(Pictures& pictures, const std::vector<Story>& stories,
                      const std::vector<long>& storyOfApp, const Ordering& grid, const Ordering& carousel);

// The story's picture member `name` ("cover_pic", ...) in each folder the
// layouts read it from: there, not refused, decoding, and of a size the
// layout can use.
void checkPicture(Report& r, Pictures& pictures, const References& refs, const Story& s, const char* name);

// Every picture, font and sound the screens load, in every layout (the debug
// button's only when `debug`).
void checkScreenFiles(Report& r, Pictures& pictures, bool debug);

}  // namespace check
}  // namespace desktop
