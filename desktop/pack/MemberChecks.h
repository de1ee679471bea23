// The checks of `hub check` on a story's members: the sixteen members there
// and of their type, texts in UTF-8, the grid's and the carousel's orders and
// why a story is left out of them, badges, content types and ratings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Config/FileManagement.h"
#include "pack/CheckReport.h"
#include "pack/CheckedStory.h"

namespace desktop {
namespace check {

// One ordered list of the app (grid or carousel) and what the ordering saw.
struct Ordering {
    const char* key;
    const char* place;
    size_t candidates = 0;                                // m: stories whose value is not null
    std::unordered_map<long, size_t> positionOf;          // app index -> 1-based place in the list
    std::vector<long> atPosition;                         // 1-based place - 1 -> app index
    std::unordered_map<std::string, size_t> firstNumber;  // value -> first story (1-based) with it
    std::vector<size_t> emptyPositions;                   // 1..m that no story takes
};

// The ordering `key` ("order_normal", "order_feature") of the app's list
// `list`, named `place` ("grid", "carousel") in the report.
Ordering readOrdering(const char* key, const char* place, FileManagement& app,
                      const std::vector<Story>& stories, const std::vector<uint32_t>& list);

// A story with a value for the ordering that the app left out of it, and why.
void checkOrder(Report& r, const Ordering& o, const Story& s, const std::vector<Story>& stories);
// Every member there, of its type, and its text UTF-8.
void checkMembers(Report& r, const Story& s);
// A "type" that looks like a badge but shows none.
void checkBadge(Report& r, const Story& s);
// A "Content Typle" other than the two analytics know.
void checkContentType(Report& r, const Story& s);
// A "ratings_android" the story page cannot read.
void checkRating(Report& r, const Story& s);

}  // namespace check
}  // namespace desktop
