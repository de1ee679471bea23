// hub check's look at the shown texts: characters that no font of the
// labels' chain can draw, named per story and field.
#include <gtest/gtest.h>

#include "pack/GlyphCheck.h"
#include "support/TestFonts.h"

namespace {

TEST(GlyphCheck, NamesEachMissingCharacterOncePerField) {
    // Only Arabic among the fallbacks: the ideographs have no font.
    TestFontsFolder fonts({kNotoArabic});
    AppRecord story;
    story["name"] = "\xe4\xb8\xad\xe6\x96\x87 \xd8\xa8 \xe4\xb8\xad";
    story["description"] = "An Arabic letter \xd8\xa8 and emoji-free text.";
    story["share"] = "\xe6\x96\x87";  // not shown by a label: not looked at
    const std::vector<std::string> lines = desktop::glyphWarnings("story 4 \"X\"", story);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "story 4 \"X\": name has characters no font can draw: U+4E2D \"\xe4\xb8\xad\", U+6587 "
              "\"\xe6\x96\x87\": the app draws them as nothing");

    TestFontsFolder all({kNotoArabic, kNotoCjk});
    EXPECT_TRUE(desktop::glyphWarnings("story 4 \"X\"", story).empty());
}

}  // namespace
