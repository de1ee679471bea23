// Cutting the rating and the review count out of a store page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/NetworkTool.h"
#include "app/Platform/StorePage.h"
#include "engine/Log.h"

namespace {

// One page and what extractRating must make of it: its return value, and what the two output
// strings hold afterwards.
struct ExtractCase {
    const char* name;
    std::string page;
    bool ok;
    std::string value;
    std::string count;
};

}  // namespace

// Rating and count are each cut as four characters, without looking for the end of the number. So
// 98765 becomes 9876, while 4.5 and 12 take in the characters that follow them. An empty count is
// the exception and stays empty.
TEST(RatingExtract, PagesLaidOutAsTheStoreServesThem) {
    const std::vector<ExtractCase> cases = {
        {"long rating, four-digit count", storePage("4.5324", "1234"), true, "4.53", "1234"},
        {"five-digit count keeps four digits", storePage("4.5324", "98765"), true, "4.53", "9876"},
        {"short rating keeps the closing quote", storePage("4.5", "1234"), true, "4.5\"", "1234"},
        {"empty count attribute", storePage("4.5324", ""), true, "4.53", ""},
        {"two-digit count runs into the markup", storePage("3.9000", "12"), true, "3.90", "12\" "},
    };
    for (const ExtractCase& c : cases) {
        // The old text shows that an empty count is really written, not just left alone.
        std::string value = "old", count = "old";
        EXPECT_EQ(NetworkTool::extractRating(c.page, value, count), c.ok) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
    }
}

// Between the last digit and the marker stand twelve characters: the closing quote, a space,
// itemprop, "=" and the opening quote. Thirteen back is therefore the last digit, where the walk
// begins.
TEST(RatingExtract, LogsEachCharacterWalkedAndTheCount) {
    engine::LogCapture log;
    std::string value, count;
    ASSERT_TRUE(NetworkTool::extractRating(storePage("4.5324", "1234"), value, count));
    // Backwards from 13 characters before the marker to the "=": the digits,
    // then the opening quote.
    std::vector<std::string> walked;
    // The prefix is ten characters long, so substr(10) leaves just the logged value.
    for (const std::string& line : log.lines())
        if (line.rfind("tt========", 0) == 0) walked.push_back(line.substr(10));
    // The "=" ends the walk without being logged. The count comes last, whole, under the same
    // prefix.
    const std::vector<std::string> expected = {"4", "2", "3", "5", ".", "4", "\"", "1234"};
    EXPECT_EQ(walked, expected);
}

// Pages on which the fixed offsets would point outside the text: nothing is
// extracted and one line says why.
TEST(RatingExtract, NeverReadsOutsideThePage) {
    // A complete rest of a page, so that only the missing "=" can make that case fail. The marker
    // starts at index 31 there, and the walk from index 18 meets nothing but x.
    const std::string tail = "\"ratingValue\"> <meta content=\"1234\" itemprop=\"ratingCount\">";
    // In the third case the marker sits at index 10 and in the fourth at 0, so going back 13 would
    // land before the text.
    const std::vector<ExtractCase> cases = {
        {"no marker at all", "<html><body>no rating here</body></html>", false, "", ""},
        {"empty page", "", false, "", ""},
        {"marker within the first 13 characters", "itemprop=\"ratingValue\"> <meta content=\"1234\" x", false,
         "", ""},
        {"marker at the very start", "ratingValue" + std::string(40, 'x'), false, "", ""},
        {"no = before the marker", std::string(20, 'x') + " itemprop " + tail, false, "", ""},
        {"marker never quoted", "<meta content=\"4.5324\" itemprop=ratingValue> <meta content=\"1234\">",
         false, "", ""},
        {"page ends right after the quoted marker", "<meta content=\"4.5324\" itemprop=\"ratingValue\">",
         false, "", ""},
        {"count cut short by the end",
         "<meta content=\"4.5324\" itemprop=\"ratingValue\"> <meta content=\"12", false, "", ""},
    };
    for (const ExtractCase& c : cases) {
        engine::LogCapture log;
        // A failure must leave both strings untouched, even when the rating was readable and only
        // the count is cut short.
        std::string value = "kept", count = "kept";
        EXPECT_FALSE(NetworkTool::extractRating(c.page, value, count)) << c.name;
        EXPECT_EQ(value, "kept") << c.name;
        EXPECT_EQ(count, "kept") << c.name;
        // Each case has its own capture, so the count does not add up over the loop.
        EXPECT_EQ(log.countContaining("NetworkTool: "), 1u) << c.name;
    }
}
