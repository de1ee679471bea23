// The story catalogue: decoding, ordering, the featured picture list,
// selection codes and malformed content files.
#include <rapidjson/document.h>
#include <unistd.h>

#include "Config/PackDescription.h"

#include "app/support/AppFixture.h"
#include "engine/Log.h"

using apptest::jsonArray;
using apptest::storyJson;

namespace {

// Writes a catalogue into the test's asset folder and reads it back through FileManagement. The
// tests share that singleton's rule: it keeps what it has read until it is reset.
class CatalogueTest : public apptest::AppFixture {
protected:
    // The file is written before GetInstance, which reads it. A test that loads a second catalogue
    // has to reset the singleton first, or it would get the earlier one back.
    FileManagement* load(const std::vector<std::string>& stories) {
        writeContentFile(jsonArray(stories));
        return FileManagement::GetInstance();
    }
    // Reduces a list to its appids in list order, so that one comparison checks both membership
    // and order.
    static std::vector<std::string> ids(const AppList& list) {
        std::vector<std::string> out;
        for (const AppRecord& r : list) out.push_back(r.at("appid"));
        return out;
    }
};

// Checks the field count together with the renamed member: "Content Typle" is stored as
// content_type and its old key is not kept, so it cannot hide as a seventeenth field.
TEST_F(CatalogueTest, RecordHoldsTheSixteenFieldsUnderTheirNames) {
    AppList all = load({storyJson(1)})->getAppSource();
    ASSERT_EQ(all.size(), 1u);
    const AppRecord& r = all[0];
    EXPECT_EQ(r.size(), 16u);
    EXPECT_EQ(r.at("appid"), "1001");
    EXPECT_EQ(r.at("content_type"), "JP");  // from the member "Content Typle"
    EXPECT_EQ(r.count("Content Typle"), 0u);
    EXPECT_EQ(r.at("icon"), "KIV10001_icon.png");
    EXPECT_EQ(r.at("ratings_android"), "4.0,20");
}

TEST_F(CatalogueTest, DecodesEveryJsonType) {
    struct Case {
        const char* json;
        // A std::string, not a C string, because one expected text holds a zero byte in its
        // middle.
        std::string expected;
    };
    // Negative integers come out as their unsigned 32-bit pattern: -1 becomes 2^32 - 1 =
    // 4294967295. Arrays and objects become a fixed error text and booleans an empty one. JSON
    // null and the string "null" give the same text, so later code cannot tell them apart.
    const Case cases[] = {
        {"null", "null"},
        {"0", "0"},
        {"1234", "1234"},
        {"-1", "4294967295"},
        {"-2147483648", "2147483648"},
        {"2147483647", "2147483647"},
        {"4294967295", "4294967295"},
        {"\"text\"", "text"},
        {"\"\"", ""},
        {"\"null\"", "null"},
        {"\"a\\u0000b\"", std::string("a\0b", 3)},
        {"[1,2]", "kArrayType Error!"},
        {"{\"a\":1}", "kObjectType Error!"},
        {"true", ""},
        {"false", ""},
    };
    FileManagement* fm = FileManagement::GetInstance();
    for (const Case& c : cases) {
        rapidjson::Document d;
        d.Parse(c.json);
        // A mistyped case has to stop here instead of being decoded as some other value.
        ASSERT_FALSE(d.HasParseError()) << c.json;
        EXPECT_EQ(fm->deCodeJsonValueToString(d), c.expected) << c.json;
    }
    EXPECT_EQ(fm->intToString(0), "0");
    EXPECT_EQ(fm->intToString(4294967295ul), "4294967295");
}

// Both stories stay although their appids end up equal, so an appid is no unique key in the loaded
// list.
TEST_F(CatalogueTest, NumberAndStringAppidAreTheSameText) {
    AppList all =
        load({storyJson(1, {{"appid", "1234"}}), storyJson(2, {{"appid", "\"1234\""}})})->getAppSource();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].at("appid"), "1234");
    EXPECT_EQ(all[1].at("appid"), "1234");
}

// The expected lists follow one rule. Let m be the number of stories whose order text is not
// "null"; for k from 1 to m, the first story whose text is exactly k in decimal comes next, and a
// k without a match is passed over.
TEST_F(CatalogueTest, OrderingTable) {
    struct Case {
        const char* what;
        std::vector<std::string> orders;    // "order_normal" JSON text per record, in file order
        std::vector<std::string> expected;  // appids of the display-area list
    };
    // Take "gaps are closed up": 3, 1, null and 5 give m = 3. Then 1 finds 1002, 2 finds nothing,
    // 3 finds 1001, and 5 is beyond m. With "02" and 1, m is 2, but "02" is not the text "2", so
    // 1002 stands alone.
    const Case cases[] = {
        {"7 is beyond m", {"1", "2", "7"}, {"1001", "1002"}},
        {"null is no candidate", {"2", "null", "1"}, {"1003", "1001"}},
        {"first duplicate wins", {"1", "2", "2"}, {"1001", "1002"}},
        {"leading zero counts for m only", {"\"02\"", "1"}, {"1002"}},
        {"empty string counts for m only", {"\"\"", "1"}, {"1002"}},
        {"string digits equal numbers", {"\"2\"", "1"}, {"1002", "1001"}},
        {"string null is null", {"\"null\"", "1"}, {"1002"}},
        {"gaps are closed up", {"3", "1", "null", "5"}, {"1002", "1001"}},
        {"sign, space and fraction never match", {"\"+1\"", "\" 1\"", "1.0", "\"1 \""}, {}},
        {"out of range numbers count for m", {"4294967297", "-1", "1"}, {"1003"}},
        {"true counts for m", {"true", "2", "1"}, {"1003", "1002"}},
        {"all null", {"null", "null"}, {}},
        {"reverse order", {"3", "2", "1"}, {"1003", "1002", "1001"}},
    };
    for (const Case& c : cases) {
        // Without the reset, the cases after the first would be compared with the first catalogue.
        apptest::resetAppSingletons();
        std::vector<std::string> stories;
        for (size_t i = 0; i < c.orders.size(); ++i)
            stories.push_back(storyJson(int(i) + 1, {{"order_normal", c.orders[i]}}));
        // Story numbers start at 1 and the appids at 1001, so the record at index i is expected as
        // 1001 + i.
        EXPECT_EQ(ids(load(stories)->getDisplayAreaSource()), c.expected) << c.what;
    }
}

// The two lists are ordered by separate keys, and m is counted for each key by itself. Story 3 is
// missing from the grid but second among the featured; story 1 is the other way round.
TEST_F(CatalogueTest, FeaturedListUsesItsOwnKeyAndPictureListsFollowTheOrder) {
    FileManagement* fm = load({storyJson(1, {{"order_normal", "2"}, {"order_feature", "null"}}),
                               storyJson(2, {{"order_normal", "1"}, {"order_feature", "1"}}),
                               storyJson(3, {{"order_normal", "null"}, {"order_feature", "2"}})});
    EXPECT_EQ(ids(fm->getDisplayAreaSource()), (std::vector<std::string>{"1002", "1001"}));
    EXPECT_EQ(ids(fm->getFeaturedSource()), (std::vector<std::string>{"1002", "1003"}));
    EXPECT_EQ(fm->getDisplayAreaPicSource(), (std::vector<std::string>{"cover2.png", "cover1.png"}));
    // This list keeps file order and holds stories that one of the ordered lists leaves out.
    EXPECT_EQ(fm->getappidSource(), (std::vector<std::string>{"1001", "1002", "1003"}));
}

// For n featured stories the list is the last two, then all n, then the first two: n + 4 entries.
// With n = 3 that is 2 3, 1 2 3, 1 2. An empty list gets no padding and stays empty.
TEST_F(CatalogueTest, FeaturedPictureListWrapsAround) {
    struct Case {
        int featured;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {3,
         {"feature2.png", "feature3.png", "feature1.png", "feature2.png", "feature3.png", "feature1.png",
          "feature2.png"}},
        {2, {"feature1.png", "feature2.png", "feature1.png", "feature2.png", "feature1.png", "feature2.png"}},
        // Fewer than two: the wrap-around entries repeat the one story, or there are none.
        {1, {"feature1.png", "feature1.png", "feature1.png", "feature1.png", "feature1.png"}},
        {0, {}},
    };
    for (const Case& c : cases) {
        apptest::resetAppSingletons();
        std::vector<std::string> stories;
        // The file holds three stories in each case. Those numbered above c.featured get a null
        // order_feature, which takes them out of the featured list but not out of the catalogue.
        for (int i = 1; i <= 3; ++i)
            stories.push_back(
                storyJson(i, {{"order_feature", i <= c.featured ? std::to_string(i) : "null"}}));
        EXPECT_EQ(load(stories)->getFeaturedPicSource(), c.expected) << c.featured << " featured";
    }
}

// Codes have two ranges. 200 + n picks the n-th story in file order, and 100 + n the n-th in
// featured order, both counted from 1. With three stories, two of them featured, 204 and 103 are
// the first codes past the end; the largest and smallest int check the extremes.
TEST_F(CatalogueTest, SelectionCodes) {
    FileManagement* fm = load({storyJson(1, {{"order_feature", "2"}}), storyJson(2, {{"order_feature", "1"}}),
                               storyJson(3, {{"order_feature", "null"}})});
    EXPECT_EQ(fm->getCurrentAppDataByFileManagement(201).at("appid"), "1001");
    EXPECT_EQ(fm->getCurrentAppDataByFileManagement(203).at("appid"), "1003");
    // Story 2 has order_feature 1, so 101 picks it although it is second in the file.
    EXPECT_EQ(fm->getCurrentAppDataByFileManagement(101).at("appid"), "1002");  // carousel page p = 2
    EXPECT_EQ(fm->getCurrentAppDataByFileManagement(102).at("appid"), "1001");
    // Codes that select nothing give an empty record.
    for (int code : {200, 204, 199, 103, 100, 0, -5, 2147483647, -2147483647 - 1})
        EXPECT_TRUE(fm->getCurrentAppDataByFileManagement(code).empty()) << code;
}

// Callers may change what they are given: edits to the returned list, its records and the picture
// list must not reach the singleton.
TEST_F(CatalogueTest, AccessorsHandOutCopies) {
    FileManagement* fm = FileManagement::GetInstance();
    AppList list = fm->getAppSource();
    list[0]["name"] = "changed";
    list.clear();
    std::vector<std::string> pics = fm->getFeaturedPicSource();
    pics.clear();
    EXPECT_EQ(fm->getAppSource().at(0).at("name"), "Story 1");
    // Seven entries are three featured stories plus the four that wrap around.
    EXPECT_EQ(fm->getFeaturedPicSource().size(), 7u);
}

// Six ways for the content file to be unusable. Each must leave a working singleton with empty
// lists and exactly one log line.
TEST_F(CatalogueTest, MissingParseErrorAndNonArrayGiveAnEmptyCatalogue) {
    struct Case {
        const char* what;
        bool write;
        std::string text;
        // A piece of text that the log line must contain. "error" marks the cases that fail in the
        // parser, whose wording is not pinned further.
        std::string line;
    };
    const Case cases[] = {
        {"missing", false, "", "content file"},
        {"parse error", true, "[{\"appid\": 1,", "error"},
        {"empty file", true, "", "error"},
        {"number too big for a double", true, "[1e400]", "error"},
        {"object root", true, "{\"appid\": 1}", "is not an array"},
        {"string root", true, "\"stories\"", "is not an array"},
    };
    for (const Case& c : cases) {
        apptest::resetAppSingletons();
        // The fixture supplies a content file of its own, so the "missing" case has to delete it
        // first.
        std::filesystem::remove(assetDir() + "kiv/Source.json");
        if (c.write) writeContentFile(c.text);
        // Capturing has to start before GetInstance, because the load itself writes the line.
        engine::LogCapture log;
        FileManagement* fm = FileManagement::GetInstance();
        ASSERT_NE(fm, nullptr);
        EXPECT_TRUE(fm->getAppSource().empty()) << c.what;
        EXPECT_TRUE(fm->getDisplayAreaSource().empty()) << c.what;
        EXPECT_TRUE(fm->getFeaturedPicSource().empty()) << c.what;
        EXPECT_TRUE(fm->getCurrentAppDataByFileManagement(201).empty()) << c.what;
        // Counted after the four queries above, so it also shows that asking an empty catalogue
        // logs nothing more.
        EXPECT_EQ(log.lines().size(), 1u) << c.what;
        if (c.line == "error")
            EXPECT_TRUE(log.contains("error")) << c.what;
        else
            EXPECT_EQ(log.countContaining(c.line), 1u) << c.what;
    }
}

// Elements are numbered by their place in the file from 0, skipped ones included: 5 is element 1
// and null is element 4. The second story, at element 5, still takes place 2 in the grid, so
// skipped elements do not disturb the order.
TEST_F(CatalogueTest, NonObjectElementsAreSkippedWithALineEach) {
    engine::LogCapture log;
    FileManagement* fm =
        load({storyJson(1), "5", "\"x\"", "[]", "null", storyJson(2, {{"order_normal", "2"}})});
    EXPECT_EQ(fm->getappidSource(), (std::vector<std::string>{"1001", "1002"}));
    EXPECT_EQ(ids(fm->getDisplayAreaSource()), (std::vector<std::string>{"1001", "1002"}));
    ASSERT_EQ(log.lines().size(), 4u);
    // The space after the number keeps "element 1 " from matching a longer number such as 10.
    EXPECT_EQ(log.countContaining("element 1 "), 1u);
    EXPECT_EQ(log.countContaining("element 4 "), 1u);
    EXPECT_EQ(log.countContaining("not an object"), 4u);
}

// An empty value given to storyJson leaves the member out of the story. The loader fills the gap
// with the text "null", so the record keeps its sixteen fields, and logs one line per missing
// member.
TEST_F(CatalogueTest, MissingMemberReadsAsNull) {
    engine::LogCapture log;
    FileManagement* fm =
        load({storyJson(1, {{"order_normal", ""}}), storyJson(2, {{"Content Typle", ""}, {"share", ""}})});
    AppList all = fm->getAppSource();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].at("order_normal"), "null");
    EXPECT_EQ(all[1].at("content_type"), "null");
    EXPECT_EQ(all[1].at("share"), "null");
    EXPECT_EQ(all[1].size(), 16u);
    // The story without "order_normal" is not in the grid and does not count towards m.
    EXPECT_EQ(ids(fm->getDisplayAreaSource()), (std::vector<std::string>{}));
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.countContaining("element 0 has no member \"order_normal\""), 1u);
    EXPECT_EQ(log.countContaining("element 1 has no member \"Content Typle\""), 1u);
    EXPECT_EQ(log.countContaining("element 1 has no member \"share\""), 1u);
}

// Numbers that are no 32-bit integer keep the text of the file instead of being converted: "1e3"
// does not become 1000, and a 23-digit appid loses no digit. Such an order counts for m but
// matches no place, not even "2.0" for 2.
TEST_F(CatalogueTest, NumbersBeyondThirtyTwoBitsAreKeptAsWritten) {
    engine::LogCapture log;
    FileManagement* fm = load({storyJson(1, {{"appid", "4294967296"}, {"order_normal", "1.5"}}),
                               storyJson(2, {{"appid", "-2147483649"}, {"order_normal", "1e3"}}),
                               storyJson(3, {{"appid", "12345678901234567890123"}, {"order_normal", "2.0"}}),
                               storyJson(4, {{"order_normal", "1"}})});
    EXPECT_EQ(fm->getappidSource(),
              (std::vector<std::string>{"4294967296", "-2147483649", "12345678901234567890123", "1004"}));
    AppList all = fm->getAppSource();
    EXPECT_EQ(all[0].at("order_normal"), "1.5");
    EXPECT_EQ(all[1].at("order_normal"), "1e3");
    EXPECT_EQ(all[2].at("order_normal"), "2.0");
    EXPECT_EQ(ids(fm->getDisplayAreaSource()), (std::vector<std::string>{"1004"}));
    // The first three stories have two such members apiece, appid and order_normal, which makes
    // six lines.
    EXPECT_EQ(log.lines().size(), 6u);
    EXPECT_EQ(log.countContaining("element 0 member \"appid\""), 1u);
    EXPECT_EQ(log.countContaining("element 2 member \"order_normal\""), 1u);
}

}  // namespace

namespace {

// The packaged sample catalogue and configuration load without a complaint.
TEST_F(CatalogueTest, PackagedSampleLoadsCleanly) {
    // Points the app away from the fixture's folder, and has to come before either singleton is
    // asked for.
    engine::FileUtils::getInstance()->setAssetRoot(STORYHUB_ASSETS_DIR);
    engine::LogCapture log;
    FileManagement* fm = FileManagement::GetInstance();
    EXPECT_FALSE(fm->getAppSource().empty());
    EXPECT_FALSE(fm->getDisplayAreaSource().empty());
    // This also demands a featured story: with none, the picture list would be empty, and 0 is not
    // 0 + 4.
    EXPECT_EQ(fm->getFeaturedPicSource().size(), fm->getFeaturedSource().size() + 4);
    EXPECT_FALSE(ManagementCenter::GetInstance()->getBundleId().empty());
    EXPECT_EQ(ManagementCenter::GetInstance()->getStoreHost(), "play.google.com");
    // The streamed front() is evaluated only when the check fails, and then there is a line to
    // show.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

}  // namespace

namespace {

// Nesting deep enough to overflow any thread's stack in a recursive reader.
constexpr size_t kDeep = 200000;

// Tries the depth both as broken text and as valid JSON, since a reader could cope with one and
// still recurse on the other.
TEST_F(CatalogueTest, DeeplyNestedFilesLoadWithoutRecursion) {
    {
        // Never closed: a parse error, as any broken file.
        writeContentFile(std::string(kDeep, '['));
        engine::LogCapture log;
        EXPECT_TRUE(FileManagement::GetInstance()->getAppSource().empty());
        EXPECT_EQ(log.countContaining("error"), 1u);
    }
    // Drops the empty catalogue of the first half; otherwise the second file would not be read.
    FileManagement::resetForTests();
    {
        // Well formed: the deep value is one member of a story that is kept.
        const std::string deep = std::string(kDeep, '[') + std::string(kDeep, ']');
        // The deep array stands in two places: as a member of a story, which is kept, and as an
        // element by itself, which is skipped as no object.
        writeContentFile(jsonArray(
            {storyJson(1, {{"description", deep}}), std::string(kDeep, '[') + std::string(kDeep, ']')}));
        engine::LogCapture log;
        AppList all = FileManagement::GetInstance()->getAppSource();
        ASSERT_EQ(all.size(), 1u);
        // The nested value is reduced to the same fixed text as a short array like [1,2].
        EXPECT_EQ(all[0].at("description"), "kArrayType Error!");
        EXPECT_EQ(log.countContaining("element 1 of kiv/Source.json is not an object"), 1u);
    }
}

}  // namespace

namespace {

// The catalogue reads the file in one pass, in place: what it keeps of each
// member must be what a document of the same text holds.
TEST_F(CatalogueTest, OnePassReadingKeepsWhatADocumentHolds) {
    struct Case {
        const char* what;
        std::string story;  // the second element of the file
        const char* field;
        std::string value;
    };
    // The cases cut this text open. Taking size - 2 characters from index 1 strips the outer
    // braces, so members can be put before and after the story's own. The first case thus has
    // three "name" members, and the first one wins.
    const std::string base = storyJson(2);
    const Case cases[] = {
        {"a repeated member: the first",
         "{\"name\":\"first\"," + base.substr(1, base.size() - 2) + ",\"name\":\"last\"}", "name", "first"},
        {"an escaped member name",
         storyJson(2, {{"name", ""}}).substr(0, 1) + "\"n\\u0061me\":\"esc\"," +
             storyJson(2, {{"name", ""}}).substr(1),
         "name", "esc"},
        {"escapes decoded", storyJson(2, {{"share", "\"a\\\"b\\\\c\\u00e9\\n\""}}), "share",
         "a\"b\\c\xC3\xA9\n"},
        {"a zero in a text", storyJson(2, {{"share", "\"a\\u0000b\""}}), "share", std::string("a\0b", 3)},
        {"an object inside", storyJson(2, {{"share", "{\"x\":[1,{\"y\":\"z\"}]}"}}), "share",
         "kObjectType Error!"},
        {"a member of an unknown name is ignored", storyJson(2, {{"other", "[1,2]"}}), "share",
         "Read story 2"},
        {"true", storyJson(2, {{"type", "true"}}), "type", ""},
        {"minus zero", storyJson(2, {{"appid", "-0"}}), "appid", "0"},
        {"a wide number", storyJson(2, {{"appid", "-4294967296"}}), "appid", "-4294967296"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes a new file, so the catalogue of the previous one has to go first.
        FileManagement::resetForTests();
        const AppList all = load({storyJson(1), c.story, storyJson(3)})->getAppSource();
        // The tested story lies between two plain ones. A reader that lost its place in the middle
        // one would spoil the count or the name of the third.
        ASSERT_EQ(all.size(), 3u);
        EXPECT_EQ(all[1].at(c.field), c.value);
        // storyAt must agree with the copied list for the same index.
        EXPECT_EQ(all[0], FileManagement::GetInstance()->storyAt(0));
        EXPECT_EQ(all[2].at("name"), "Story 3");
    }
}

// Text after the array's end is no JSON. A zero byte ends the text for the
// parser, as it always has: what follows one is not read.
TEST_F(CatalogueTest, TextAfterTheRootIsAParseErrorUnlessAZeroByteEndsIt) {
    // The tail is a std::string built with an explicit length, since a plain literal would end at
    // its first zero byte.
    struct Case {
        std::string tail;
        size_t stories;
    };
    // In the last tail the x that breaks the first case stands behind a zero byte. It is not
    // reached, so the story loads.
    for (const Case& c : {Case{" x", 0}, Case{std::string("\0", 1), 1}, Case{std::string(" \0 x", 4), 1}}) {
        FileManagement::resetForTests();
        writeContentFile(jsonArray({storyJson(1)}) + c.tail);
        engine::LogCapture log;
        EXPECT_EQ(FileManagement::GetInstance()->getAppSource().size(), c.stories);
        // A refused file logs one error and an accepted one none.
        EXPECT_EQ(log.count("error"), c.stories ? 0u : 1u);
    }
}

// Editors on some systems start UTF-8 files with a byte-order mark.
TEST_F(CatalogueTest, AByteOrderMarkIsSkipped) {
    // The mark is the three bytes EF BB BF, placed directly before the opening bracket.
    writeContentFile("\xEF\xBB\xBF" + jsonArray({storyJson(1), storyJson(2)}));
    engine::LogCapture log;
    EXPECT_EQ(FileManagement::GetInstance()->getAppSource().size(), 2u);
    // The mark is passed over silently, without a warning.
    EXPECT_TRUE(log.lines().empty());
}

// A content file larger than any real catalogue is not read at all: one line,
// and an empty catalogue instead of gigabytes of memory.
TEST_F(CatalogueTest, AContentFileOverTheLimitIsRefusedWithOneLine) {
    const std::string path = assetDir() + "kiv/Source.json";
    // Stretches the fixture's existing file to one byte past the limit, without the test having to
    // build 128 MiB of text in memory.
    ASSERT_EQ(::truncate(path.c_str(), off_t(PackDescription::kMaxContentBytes) + 1), 0);
    engine::LogCapture log;
    EXPECT_TRUE(FileManagement::GetInstance()->getAppSource().empty());
    // Asserted before lines()[0] is read, as indexing an empty list would be undefined.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "CATALOGUE: content file " + path + " is not read (" +
                                  std::to_string(PackDescription::kMaxContentBytes + 1) +
                                  " bytes, more than the 128 MiB the app reads); the catalogue is empty");
    // The message spells out 128 MiB in words, so the constant is pinned to 128 * 1048576 =
    // 134217728 bytes. Changing the limit means changing the message too.
    EXPECT_EQ(PackDescription::kMaxContentBytes, size_t(128) << 20);
}

}  // namespace
