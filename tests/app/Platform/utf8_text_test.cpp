// Texts cut and counted by character: the review count's separator.
#include <gtest/gtest.h>

#include "Platform/Utf8Text.h"

TEST(Utf8TextTest, TheCountSeparatorGoesBetweenCharacters) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"123", "123"},
        {"1234", "1,234"},
        {"12345", "12,345"},
        {"123456", "123,456"},
        {"1234567", "1234567"},
        {"", ""},
        // Two characters of two bytes each: no separator, and none inside "é".
        {"éé", "éé"},
        {"éééé", "é,ééé"},
        {"12€45", "12,€45"},
        {"1\xF0\x9D\x84\x9E"
         "34",
         "1,\xF0\x9D\x84\x9E"
         "34"},
        // A byte that begins no character counts as one and is kept.
        {"\xFF"
         "234",
         "\xFF,234"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8Text::separateThousands(c.first), c.second) << c.first;
}

TEST(Utf8TextTest, CharacterLengthRefusesMalformedSequences) {
    const std::vector<std::pair<std::string, size_t>> cases = {
        {"a", 1},
        {"\xC3\xA9", 2},
        {"\xE2\x82\xAC", 3},
        {"\xF0\x9D\x84\x9E", 4},
        {"\x80", 0},
        {"\xC3", 0},
        {"\xC0\xAF", 0},
        {"\xE0\x80\xAF", 0},
        {"\xED\xA0\x80", 0},
        {"\xF4\x90\x80\x80", 0},
        {"\xF5\x80\x80\x80", 0},
        {"\xE2\x82", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8Text::characterLength(c.first, 0), c.second) << c.first;
}
