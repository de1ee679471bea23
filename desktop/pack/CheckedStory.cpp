/*
 * Matches the elements of the content file with the app's records by counting objects, and builds
 * the label that a story's report lines start with.
 */
#include "pack/CheckedStory.h"

#include <utility>

namespace desktop {
namespace check {

std::vector<Story> readStories(const rapidjson::Value& root, FileManagement& app) {
    std::vector<Story> stories;
    stories.reserve(root.Size());
    // Counts objects, not elements: for [{}, 5, {}] the numbers are 1, 2 and 3 while appIndex
    // becomes 0, -1 and 1.
    size_t next = 0;
    for (rapidjson::SizeType i = 0; i < root.Size(); ++i) {
        Story s;
        s.number = i + 1;
        // Points into `root`, so the document must outlive the returned stories.
        s.raw = &root[i];
        s.label = "story " + std::to_string(s.number);
        if (s.raw->IsObject()) {
            // The app keeps every object and skips everything else.
            if (next < app.storyCount()) s.appIndex = long(next);
            ++next;
            const rapidjson::Value* name = s.member("name");
            std::string shown;
            if (name && name->IsString())
                shown.assign(name->GetString(), name->GetStringLength());
            else if (s.appIndex >= 0 && app.storyAt(size_t(s.appIndex)).at("name") != "null")
                shown = app.storyAt(size_t(s.appIndex)).at("name");
            // Gives `story 3 "Jade Palace"`; a nameless story keeps the bare number.
            if (!shown.empty()) s.label += " " + inQuotes(shown);
        }
        stories.push_back(std::move(s));
    }
    return stories;
}

const rapidjson::Value* textMember(const Story& s, const char* name) {
    const rapidjson::Value* v = s.member(name);
    return v && v->IsString() ? v : nullptr;
}

}  // namespace check
}  // namespace desktop
