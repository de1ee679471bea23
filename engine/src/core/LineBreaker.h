// LineBreaker: where a paragraph may break (UAX #14, through libunibreak) and
// the greedy fit of a paragraph into lines of a maximum width.
//
// Works on code points and their advances, so that it knows nothing of fonts
// or shaping: the caller measures, this decides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::detail {

enum class BreakKind : uint8_t {
    None,       // no break after this character
    Allowed,    // a line may end after it
    Mandatory,  // a line ends after it (a line or paragraph separator)
};

// What UAX #14 allows after each code point of a paragraph, never inside a
// cluster (`clusterStart`, from clusterStarts(); empty: no such rule). The
// paragraph's end is not reported as mandatory: the caller splits
// paragraphs itself.
std::vector<BreakKind> lineBreaks(const std::u32string& para, const std::vector<uint8_t>& clusterStart);

// One line of a paragraph: the code points [start, end) and the sum of their
// advances. Spaces where a line breaks belong to no line.
struct LineSpan {
    size_t start = 0, end = 0;
    float width = 0.f;
};

// Fits a paragraph into lines no wider than maxWidth (0: no limit, one line
// unless a mandatory break makes more), appending them to `out`, and stops
// once `out` holds maxCount lines (0: no limit). A run with no break in it
// that is wider than the line is cut between clusters where it overflows, at
// least one cluster a line; `clusterStart` (empty: every code point) says
// where a cut may go.
void fitLines(const std::u32string& para, const std::vector<float>& advances,
              const std::vector<BreakKind>& breaks, const std::vector<uint8_t>& clusterStart, float maxWidth,
              size_t maxCount, std::vector<LineSpan>& out);

// 1 where a grapheme cluster (what a reader takes for one character) starts:
// combining marks, joiners, variation selectors, emoji modifiers and tags
// stay with what they follow, emoji joined by U+200D and flag pairs are one.
std::vector<uint8_t> clusterStarts(const char32_t* text, size_t n);

// True for the spaces that a line break swallows.
inline bool isBreakSpace(char32_t c) { return c == U' '; }

}  // namespace engine::detail
