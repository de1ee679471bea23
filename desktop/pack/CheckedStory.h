// A story as `hub check` sees it: the element of the content file beside the
// app's own record of it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "Config/FileManagement.h"
#include "pack/CheckReport.h"

namespace desktop {
namespace check {

// One element of the content file beside the app's record of it.
struct Story {
    size_t number = 0;  // 1-based position in the file
    const rapidjson::Value* raw = nullptr;
    long appIndex = -1;  // -1: the app skipped the element
    AppRecord record;    // filled only while the story is checked
    std::string label;

    const rapidjson::Value* member(const char* name) const {
        auto it = raw->FindMember(rapidjson::StringRef(name));
        return it == raw->MemberEnd() ? nullptr : &it->value;
    }
    std::string stored(const char* field) const {
        auto it = record.find(field);
        return it == record.end() ? "null" : it->second;
    }
    // The raw value as written, with the text the app reads when that differs
    // (-1 is read as 4294967295).
    std::string described(const char* name, const char* field) const {
        const rapidjson::Value* v = member(name);
        if (!v) return "(missing)";
        std::string text = jsonText(*v);
        const std::string kept = stored(field);
        if (!v->IsString() && text != kept) text += " (read as " + inQuotes(kept) + ")";
        return text;
    }
};

// One Story per element of the content file's array, in its order, each
// matched with the app's record of it.
std::vector<Story> readStories(const rapidjson::Value& root, FileManagement& app);

// The story's member `name` when it is a text, else null.
const rapidjson::Value* textMember(const Story& s, const char* name);

}  // namespace check
}  // namespace desktop
