// hub check: a clean pack passes, each kind of fault in a broken pack gives
// its one line and the exit status, and the report agrees with the app's lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <sstream>

#include <unistd.h>
#include <zlib.h>

#include "Config/PackDescription.h"
#include "app/support/AppFixture.h"
#include "pack/CatalogueCheck.h"

using apptest::jsonArray;
using apptest::storyJson;

namespace {

// A 2 x 2 PNG whose chunks are all well formed (lengths, CRCs, IEND) but whose
// image data is not a zlib stream: only decoding the pixels finds the fault.
std::string pngWithDamagedPixels() {
    // A PNG chunk is a length, a four-letter type, the data and a CRC. The length counts the data
    // alone, without the type or the CRC, so it is taken before the two are joined into the body.
    auto chunk = [](const std::string& type, const std::string& data) {
        std::string out;
        const uint32_t n = uint32_t(data.size());
        // PNG numbers are big-endian, so the highest byte goes out first: a length of 13 becomes
        // the bytes 00 00 00 0D.
        for (int shift = 24; shift >= 0; shift -= 8) out += char((n >> shift) & 0xff);
        const std::string body = type + data;
        out += body;
        // The CRC covers the type and the data but not the length. With a wrong CRC a decoder
        // could stop at the chunk itself, and the fault would no longer be in the pixels.
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
        for (int shift = 24; shift >= 0; shift -= 8) out += char((crc >> shift) & 0xff);
        return out;
    };
    // The explicit length is needed because the literal is full of zero bytes and would end at its
    // first one. The 13 bytes are width 2, height 2, 8 bits a channel, colour type 6 (RGBA), and
    // zeros for compression, filter and interlace.
    const std::string ihdr("\0\0\0\x02\0\0\0\x02\x08\x06\0\0\0", 13);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", "damaged pixels") +
           chunk("IEND", "");
}

// What one run of the check gave. The status starts at -1, which no test expects, and `lines` is
// `text` cut at its line feeds, so a failure can still print the report whole.
struct CheckResult {
    int status = -1;
    std::vector<std::string> lines;
    std::string text;
    std::string errors;  // what went to stderr
};

// What storyJson(n) names for story n.
std::vector<std::string> picturesOf(int n) {
    // For story 2 these are feature2.png, intro2.png and KIV10002_icon.png. The cover is not among
    // them because writePictures puts it in one layout folder only, while these go into both.
    const std::string s = std::to_string(n);
    return {"feature" + s + ".png", "intro" + s + ".png", "KIV" + std::to_string(10000 + n) + "_icon.png"};
}

// Every test starts from a pack of three stories that has nothing to report, then damages it and
// compares the report. A file the check newly asks for must therefore be added to SetUp's pack
// too, or nearly every expected line count here is off.
class CatalogueCheckTest : public apptest::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        writeScreenFiles();
        // Three is built into the expected lines: "beyond 3, the number of stories with an
        // order_normal" holds only for this count, and with fewer featured stories the carousel's
        // own minimum of two comes into play.
        writeStories(3);
        writeConfig(fullConfig());
    }

    // The sample pack's screen pictures, fonts and sounds, hard-linked.
    void writeScreenFiles() {
        // Removing a hard-linked file drops only this pack's name for it, and the sample keeps its
        // own. Writing into one in place would change the sample too, since both names share the
        // same contents.
        const std::string sample = STORYHUB_ASSETS_DIR;
        assets().linkTree("kiv/res/language", sample + "/kiv/res/language");
        assets().linkTree("kiv/res/common/music", sample + "/kiv/res/common/music");
        assets().linkTree("fonts", sample + "/fonts");
        // These six files are linked one by one because the same two folders also receive the
        // stories' pictures, which the tests write themselves.
        for (const char* layout : {"ui/", "ui_pad/"})
            for (const char* name : {"img_shadow.png", "roll1.png", "roll_shadow.png"})
                assets().linkFile("kiv/res/common/" + std::string(layout) + name,
                                  sample + "/kiv/res/common/" + layout + name);
    }

    // Stories 1..n as storyJson makes them, with every picture they name.
    void writeStories(int n, const std::map<int, std::map<std::string, std::string>>& overrides = {}) {
        // Overrides go from story number to member name to raw JSON, so a text needs its own inner
        // quotes: "\"02\"" is a text and "7" a number. An empty string leaves the member out
        // altogether, and a name the story does not have is added.
        std::vector<std::string> stories;
        for (int i = 1; i <= n; ++i) {
            auto it = overrides.find(i);
            stories.push_back(
                storyJson(i, it == overrides.end() ? std::map<std::string, std::string>{} : it->second));
            // The pictures go by the default names whatever the overrides say. They are also
            // written anew on each call, so a test that removes or damages one must do so after
            // calling this.
            writePictures(i);
        }
        // Stories stand in the array in the order of their numbers, so "story 2" in the report,
        // which counts array elements, is also the one named "Story 2".
        writeContentFile(jsonArray(stories));
    }

    // Small pictures; introduction pictures as wide as their layout's page.
    void writePictures(int n) {
        // Covers go into ui/ alone: the check passes a pack without them in ui_pad/, whereas the
        // other pictures are looked for in both folders.
        assets().writePng("kiv/res/common/ui/cover" + std::to_string(n) + ".png", 2, 2);
        for (const std::string& p : picturesOf(n)) {
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a test for the prefix.
            const bool intro = p.rfind("intro", 0) == 0;
            // Introduction pictures narrower than the page are reported, hence 750 for phones and
            // 1536 for tablets. A height of 2 is enough, as only their width is compared with the
            // page.
            assets().writePng("kiv/res/common/ui/" + p, intro ? 750 : 2, 2);
            assets().writePng("kiv/res/common/ui_pad/" + p, intro ? 1536 : 2, 2);
        }
    }

    // The assertion makes a misspelt path fail here instead of leaving the pack whole. It returns
    // from this helper only, so the calling test still runs on.
    void removeAsset(const std::string& rel) {
        ASSERT_TRUE(std::filesystem::remove(assets().file(rel))) << rel;
    }

    // Settings with which the property list gives no line in the report. With isDebug "0" there is
    // no warning and the debug button's picture is not needed, and leaving out StoreHost would
    // itself be reported.
    static std::map<std::string, std::string> fullConfig() {
        auto c = apptest::defaultConfig();
        c["isDebug"] = "0";
        c["FacebookPage"] = "https://www.facebook.com/morvelstories";
        c["PrivacyPolicy"] = "https://www.morvelstories.com/privacy";
        c["StoreHost"] = "play.google.com";
        return c;
    }

    // Runs the command inside the test process with string streams in place of the terminal. The
    // two streams are kept apart so that tests can tell a report from a usage error.
    CheckResult check(const std::vector<std::string>& args) {
        std::ostringstream out, err;
        CheckResult r;
        r.status = desktop::runCatalogueCheck(args, out, err);
        r.text = out.str();
        r.errors = err.str();
        // getline drops the line feeds and gives no empty entry after the last one, so
        // `lines.back()` is the summary line.
        std::istringstream in(r.text);
        for (std::string line; std::getline(in, line);) r.lines.push_back(line);
        return r;
    }
    CheckResult check() { return check({"--assets", assetDir()}); }
};

TEST_F(CatalogueCheckTest, ACompletePackPassesClean) {
    // Two lines are the least a finished check prints: the heading with the folder, and the
    // summary. Tests that expect N findings therefore ask for N + 2 lines.
    const CheckResult r = check();
    EXPECT_EQ(r.status, 0) << r.text;
    ASSERT_EQ(r.lines.size(), 2u) << r.text;
    EXPECT_EQ(r.lines[0].rfind("checking /", 0), 0u) << r.text;
    EXPECT_EQ(r.lines[1], "0 problems, 0 warnings");
}

TEST_F(CatalogueCheckTest, TheSamplePackPassesCleanAndTheFoldersAreLeftAsTheyWere) {
    // The sample pack may carry warnings, so neither their number nor their wording is fixed here;
    // only problems fail the test.
    const CheckResult r = check({"--assets", STORYHUB_ASSETS_DIR});
    EXPECT_EQ(r.status, 0) << r.text;
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(r.lines.back().rfind("0 problems, ", 0), 0u) << r.text;
    // Goes over the lines between the heading and the summary. Writing i + 1 < size avoids
    // subtracting from an unsigned size.
    for (size_t i = 1; i + 1 < r.lines.size(); ++i)
        EXPECT_EQ(r.lines[i].rfind("WARNING: ", 0), 0u) << r.lines[i];

    // The check read another pack; the app still sees this test's one.
    EXPECT_EQ(engine::FileUtils::getInstance()->getAssetRoot(), assetDir());
    // The three stories are those SetUp wrote: reading the sample pack must leave neither its
    // folder nor its stories behind in the app's shared objects.
    EXPECT_EQ(FileManagement::GetInstance()->getAppSource().size(), 3u);
}

// One fault per pack: exactly one report line, and the summary and exit
// status that go with it.
class BrokenPackTest;
// One row of the table. Both flags come last and default to false, so most rows leave them out: a
// lone `true` marks a warning, and `false, true` a problem of which only the start of the line is
// compared.
struct BrokenPack {
    const char* name;
    // Runs in the test body, after SetUp has written the complete pack, so a row needs to make
    // only its own change.
    std::function<void(BrokenPackTest&)> breakIt;
    std::string line;
    bool warning = false;  // the line is a warning: exit status 0
    bool prefix = false;   // the line only starts with `line`
};

// A pack is named by its fault: its function and its lines would print as bytes.
void PrintTo(const BrokenPack& p, std::ostream* os) { *os << p.name; }

// The pack helpers of the base are protected, and the table's lambdas are not members, so they can
// reach the pack only through these public wrappers.
class BrokenPackTest : public CatalogueCheckTest, public ::testing::WithParamInterface<BrokenPack> {
public:
    // Fixture helpers for the table below, which lives outside the class.
    void stories(int n, const std::map<int, std::map<std::string, std::string>>& o = {}) {
        // Writes the content file and the default pictures of stories 1 to n again, so it undoes
        // any earlier damage to them.
        writeStories(n, o);
    }
    // Replaces the content file alone; the pictures of the three stories stay in place.
    void content(const std::string& json) { writeContentFile(json); }
    void remove(const std::string& rel) { removeAsset(rel); }
    void config(const std::function<void(std::map<std::string, std::string>&)>& edit) {
        // Each edit starts from a fresh complete set of settings and the whole file is written
        // again, so edits do not add up.
        auto c = fullConfig();
        edit(c);
        writeConfig(c);
    }
    // Takes the file's text as it is, for property lists that a map of settings could not express,
    // such as an unclosed one or one without the Android dictionary.
    void rawConfig(const std::string& text) { writeAsset("kiv/AppConfigs.plist", text); }
    void png(const std::string& rel, int w, int h) { assets().writePng(rel, w, h); }
    void raw(const std::string& rel, const std::string& bytes) { writeAsset(rel, bytes); }
    // Unlike `remove`, this does not fail when the path does not exist: remove_all then just
    // counts zero files, and the count is not looked at.
    void removeAll(const std::string& rel) { std::filesystem::remove_all(assets().file(rel)); }
    // `rel` replaced by a link to a picture outside the pack.
    void linkOut(const std::string& rel) {
        // The link's target is a valid picture, so the refusal can come only from where it lies
        // and not from its contents.
        const std::string outside = outside_.writePng("outside.png", 2, 2);
        // symlink does not replace an existing name, so the file has to go first.
        removeAsset(rel);
        ASSERT_EQ(::symlink(outside.c_str(), assets().file(rel).c_str()), 0);
    }
    // `rel` as a valid 2 x 2 picture followed by zeros up to `size` bytes
    // (a sparse file: no disk is used).
    void sparse(const std::string& rel, size_t size) {
        // Also used on kiv/Source.json: that a picture then stands in place of the JSON does not
        // matter, as the expected line is about the size only.
        assets().writePng(rel, 2, 2);
        // Extending a file with truncate fills the new part with zeros. The rows ask for 128 MiB
        // plus one byte, 134217729, the smallest size over the limit.
        ASSERT_EQ(::truncate(assets().file(rel).c_str(), off_t(size)), 0);
    }
    // Its own folder, so that it lies outside the pack, and a member, so that the link's target
    // still exists while the check runs.
    TempDir outside_;
};

// Exactly three lines means that the fault is reported and brings no second finding with it. A row
// whose damage has a side effect, such as a cover of another size, must be arranged so that only
// one rule is broken.
TEST_P(BrokenPackTest, ReportsTheFaultInOneLine) {
    const BrokenPack& p = GetParam();
    p.breakIt(*this);
    const CheckResult r = check();
    EXPECT_EQ(r.status, p.warning ? 0 : 1) << r.text;
    ASSERT_EQ(r.lines.size(), 3u) << r.text;
    // Prefix rows are those whose line goes on with text the table does not fix, such as a
    // decoder's message or the path a link leads to.
    if (p.prefix)
        EXPECT_EQ(r.lines[1].rfind(p.line, 0), 0u) << r.lines[1];
    else
        EXPECT_EQ(r.lines[1], p.line);
    EXPECT_EQ(r.lines[2], p.warning ? "0 problems, 1 warning" : "1 problem, 0 warnings");
}

using T = BrokenPackTest;
using Fields = std::map<std::string, std::string>;

const BrokenPack kBrokenPacks[] = {
    // The content file as a whole.
    {"ContentFileMissing", [](T& t) { t.remove("kiv/Source.json"); },
     "kiv/Source.json: missing: the app shows no stories"},
    {"ParseError", [](T& t) { t.content("[\n  {\"appid\": 1,}\n]"); },
     "kiv/Source.json line 2 column 15: Missing a name for object member: the app logs \"error\" and shows "
     "no "
     "stories"},
    // Nested far deeper than a recursive reader's stack allows: the app reads
    // it (and says no) as any other file.
    {"NestedTwoHundredThousandDeep", [](T& t) { t.content(std::string(200000, '[')); },
     "kiv/Source.json line 1 column 200001: Invalid value: the app logs \"error\" and shows no stories"},
    {"DeepMemberValue",
     [](T& t) {
         // The brackets balance, so the file is valid JSON and the fault is only the member's
         // type. The report has to shorten the value, or the line would hold 400000 brackets.
         t.stories(3, {{2, {{"description", std::string(200000, '[') + std::string(200000, ']')}}}});
     },
     "story 2 \"Story 2\": description is [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[... (an "
     "array), not a text: the app reads \"kArrayType Error!\""},
    {"RootNotAnArray", [](T& t) { t.content("{\"stories\": []}"); },
     "kiv/Source.json: the root is an object, not an array: the app shows no stories"},
    {"ElementNotAnObject",
     [](T& t) {
         t.stories(3);
         // A bare number slipped in as the second element. The report counts elements, so it is
         // "story 2", without a name, and the real Story 2 moves to third place with its order
         // unchanged.
         t.content(jsonArray({storyJson(1), "5", storyJson(2), storyJson(3)}));
     },
     "story 2: is a whole number, not an object: the app skips it"},

    // Members.
    {"MissingMember",
     [](T& t) {
         // The empty string drops the member from the record, which is reported differently from a
         // member that is present but null, as in NullText below.
         t.stories(3, {{2, {{"share", ""}}}});
     },
     "story 2 \"Story 2\": no member \"share\": the app reads it as null"},
    {"CorrectedMemberName",
     [](T& t) {
         // The app looks the member up under the spelling "Content Typle", so a pack with the
         // corrected name loses the value. The report names both spellings to show why.
         t.stories(3, {{2, {{"Content Typle", ""}, {"Content Type", "\"WS\""}}}});
     },
     "story 2 \"Story 2\": no member \"Content Typle\" (the file has \"Content Type\"): the app reads it as "
     "null"},
    {"TextMemberOfWrongType",
     [](T& t) {
         t.stories(3, {{2, {{"description", "[\"a\"]"}}}});
     },
     "story 2 \"Story 2\": description is [\"a\"] (an array), not a text: the app reads \"kArrayType "
     "Error!\""},
    {"NullText",
     [](T& t) {
         t.stories(3, {{3, {{"share", "null"}}}});
     },
     "story 3 \"Story 3\": share is null, not a text: the app reads \"null\""},
    {"FractionalAppid",
     [](T& t) {
         // appid may be a text or a 32-bit whole number; 1.5 is neither, although the app still
         // reads it as text.
         t.stories(3, {{1, {{"appid", "1.5"}}}});
     },
     "story 1 \"Story 1\": appid is 1.5 (a number), not a text or a whole number of 32 bits: the app reads "
     "\"1.5\""},

    // Why a story is left out of the grid or the carousel.
    {"LeadingZero",
     [](T& t) {
         // Story 2's order is unusable, yet it still counts towards the number of stories with an
         // order. The count stays 3, so story 3 at position 3 is not reported as beyond it.
         t.stories(3, {{2, {{"order_normal", "\"02\""}}}});
     },
     "story 2 \"Story 2\": order_normal \"02\" is not a whole number: left out of the grid"},
    {"LeadingSpace",
     [](T& t) {
         t.stories(3, {{2, {{"order_normal", "\" 2\""}}}});
     },
     "story 2 \"Story 2\": order_normal \" 2\" is not a whole number: left out of the grid"},
    {"BooleanOrder",
     [](T& t) {
         // A boolean has no text form for the app, so it is read as empty; the line shows both the
         // value in the file and what was read.
         t.stories(3, {{3, {{"order_feature", "true"}}}});
     },
     "story 3 \"Story 3\": order_feature true (read as \"\") is not a whole number: left out of the "
     "carousel"},
    {"GapBeyondTheCount",
     [](T& t) {
         // Three stories have an order, so positions run from 1 to 3. Moving story 3 to 7 leaves
         // it out and leaves position 3 without a story, and both facts go on the one line.
         t.stories(3, {{3, {{"order_normal", "7"}}}});
     },
     "story 3 \"Story 3\": order_normal 7 is beyond 3, the number of stories with an order_normal (no story "
     "takes position 3): left out of the grid"},
    {"NegativeOrder",
     [](T& t) {
         // The app reads the number as unsigned 32-bit, so -1 becomes 2^32 - 1 = 4294967295 and
         // fails for being beyond the count, not for being negative.
         t.stories(3, {{3, {{"order_normal", "-1"}}}});
     },
     "story 3 \"Story 3\": order_normal -1 (read as \"4294967295\") is beyond 3, the number of stories with "
     "an "
     "order_normal (no story takes position 3): left out of the grid"},
    {"DuplicateOrder",
     [](T& t) {
         // The first story in the file keeps a position asked for twice, so story 3 is the one
         // left out. The text "2" and the number 2 are the same position.
         t.stories(3, {{3, {{"order_normal", "\"2\""}}}});
     },
     "story 3 \"Story 3\": order_normal \"2\" is taken by story 2 \"Story 2\": left out of the grid"},
    {"ZeroOrder",
     [](T& t) {
         // 0 is a whole number but below the first position. Stories 2 and 3 stay featured, which
         // is enough for the carousel, so no second line follows.
         t.stories(3, {{1, {{"order_feature", "0"}}}});
     },
     "story 1 \"Story 1\": order_feature 0 is not a position (they start at 1): left out of the carousel"},

    // The carousel.
    {"OneFeaturedStory",
     [](T& t) {
         // JSON null and the text "null" both mean that a story is not featured. Neither is
         // reported as left out; what remains is story 1 alone, one short of the carousel's
         // minimum.
         t.stories(3, {{2, {{"order_feature", "null"}}}, {3, {{"order_feature", "\"null\""}}}});
     },
     "the carousel has 1 featured story: it needs at least two (stories with an order_feature from 1 up)"},
    {"FiveFeaturedStories", [](T& t) { t.stories(5); },
     "WARNING: story 5 \"Story 5\": carousel page 5 is beyond the four the page indicator can show", true},

    // Badges, content types, ratings.
    {"BadgeSpeltUpdate",
     [](T& t) {
         // The badge value the app knows is spelt "updata", so the ordinary spelling in a pack
         // shows no badge.
         t.stories(3, {{2, {{"type", "\"update\""}}}});
     },
     "story 2 \"Story 2\": type \"update\" shows no badge (the badges are \"new\" and \"updata\")"},
    {"NameWithALineFeedStaysOnOneLine",
     [](T& t) {
         // The JSON escape \n is read as a real line feed. The report must escape it again when it
         // quotes the name, or the finding would break into two lines.
         t.stories(3, {{2, {{"name", "\"Two\\nLines\""}, {"type", "\"update\""}}}});
     },
     "story 2 \"Two\\nLines\": type \"update\" shows no badge (the badges are \"new\" and \"updata\")"},
    {"BadgeCapitalised",
     [](T& t) {
         // Badge names are compared with their case, so "New" does not count as "new". The content
         // type in the next row behaves the same way: "ws" is not "WS".
         t.stories(3, {{1, {{"type", "\"New\""}}}});
     },
     "story 1 \"Story 1\": type \"New\" shows no badge (the badges are \"new\" and \"updata\")"},
    {"UnknownContentType",
     [](T& t) {
         t.stories(3, {{2, {{"Content Typle", "\"ws\""}}}});
     },
     "story 2 \"Story 2\": Content Typle \"ws\" is neither \"JP\" nor \"WS\": analytics report it as it is"},
    {"RatingWithoutComma",
     [](T& t) {
         t.stories(3, {{2, {{"ratings_android", "\"4.5\""}}}});
     },
     "story 2 \"Story 2\": ratings_android \"4.5\" has no \",\" between the rating and the review count"},
    {"RatingNotANumber",
     [](T& t) {
         t.stories(3, {{2, {{"ratings_android", "\"four,10\""}}}});
     },
     "story 2 \"Story 2\": ratings_android \"four,10\": the rating \"four\" is not a number: five grey "
     "stars"},
    {"RatingAboveFive",
     [](T& t) {
         t.stories(3, {{2, {{"ratings_android", "\"5.5,10\""}}}});
     },
     "story 2 \"Story 2\": ratings_android \"5.5,10\": the rating \"5.5\" is beyond 5"},
    {"RatingOfFourHundredDigits",
     [](T& t) {
         // A number of 400 digits is larger than a double can hold (about 1.8 times 10 to the
         // 308th). It must still be reported as beyond 5, not as something that is no number.
         t.stories(3, {{2, {{"ratings_android", "\"" + std::string(400, '9') + ",10\""}}}});
     },
     "story 2 \"Story 2\": ratings_android \"" + std::string(400, '9') + ",10\": the rating \"" +
         std::string(400, '9') + "\" is beyond 5"},
    {"CountWithThousandsSeparator",
     [](T& t) {
         // The text is split at its first comma: "4.5" is the rating and all the rest, "1,200", is
         // the count, whose own comma makes it no whole number.
         t.stories(3, {{2, {{"ratings_android", "\"4.5,1,200\""}}}});
     },
     "story 2 \"Story 2\": ratings_android \"4.5,1,200\": the review count \"1,200\" is not a whole number"},
    {"CountMissing",
     [](T& t) {
         // The comma is there, so this is not the fault of RatingWithoutComma: the count is
         // present but empty.
         t.stories(3, {{2, {{"ratings_android", "\"4.5,\""}}}});
     },
     "story 2 \"Story 2\": ratings_android \"4.5,\": the review count \"\" is not a whole number"},

    // Pictures.
    {"CoverMissing", [](T& t) { t.remove("kiv/res/common/ui/cover2.png"); },
     "story 2 \"Story 2\": cover_pic \"cover2.png\" is missing from kiv/res/common/ui/"},
    {"TabletFeatureMissing", [](T& t) { t.remove("kiv/res/common/ui_pad/feature3.png"); },
     "story 3 \"Story 3\": feature_pic \"feature3.png\" is missing from kiv/res/common/ui_pad/"},
    {"IntroMissingOnPhones", [](T& t) { t.remove("kiv/res/common/ui/intro1.png"); },
     "story 1 \"Story 1\": intro_pic \"intro1.png\" is missing from kiv/res/common/ui/"},
    {"IconMissingEverywhere",
     [](T& t) {
         // A picture missing from both layouts gives a single line naming both folders, so both
         // copies have to go.
         t.remove("kiv/res/common/ui/KIV10002_icon.png");
         t.remove("kiv/res/common/ui_pad/KIV10002_icon.png");
     },
     "story 2 \"Story 2\": icon \"KIV10002_icon.png\" is missing from kiv/res/common/ui/ and "
     "kiv/res/common/ui_pad/"},

    // Pictures that do not decode, or whose size the layout cannot use.
    {"CoverDoesNotDecode", [](T& t) { t.raw("kiv/res/common/ui/cover2.png", "not a picture"); },
     "story 2 \"Story 2\": cover_pic \"cover2.png\" in kiv/res/common/ui/ does not decode (", false, true},
    {"TruncatedIcon",
     [](T& t) { t.raw("kiv/res/common/ui_pad/KIV10003_icon.png", std::string("\x89PNG\r\n\x1a\n", 8)); },
     "story 3 \"Story 3\": icon \"KIV10003_icon.png\" in kiv/res/common/ui_pad/ does not decode (", false,
     true},
    {"CoverWithDamagedPixels", [](T& t) { t.raw("kiv/res/common/ui/cover2.png", pngWithDamagedPixels()); },
     "story 2 \"Story 2\": cover_pic \"cover2.png\" in kiv/res/common/ui/ does not decode (", false, true},
    {"CoverOfAnotherSize", [](T& t) { t.png("kiv/res/common/ui/cover2.png", 3, 2); },
     "story 2 \"Story 2\": cover_pic \"cover2.png\" in kiv/res/common/ui/ is 3 x 2, not 2 x 2 as the grid's "
     "first cover (story 1 \"Story 1\"): the grid's cells and taps are that size"},
    {"CoversTooWideForTheGrid",
     [](T& t) {
         // 385 is one more than the widest cover that fits. All three covers get that width
         // because a single wide one would also differ from the grid's first cover and be reported
         // for that.
         for (int n = 1; n <= 3; ++n) t.png("kiv/res/common/ui/cover" + std::to_string(n) + ".png", 385, 2);
     },
     "story 1 \"Story 1\": cover_pic \"cover1.png\" in kiv/res/common/ui/ is 385 wide: grid cells from "
     "covers "
     "wider than 384 do not fit across the screen"},
    {"FeaturedPictureOfAnotherWidth", [](T& t) { t.png("kiv/res/common/ui_pad/feature3.png", 4, 2); },
     "story 3 \"Story 3\": feature_pic \"feature3.png\" in kiv/res/common/ui_pad/ is 4 wide, not 2 as the "
     "carousel's first page (story 2 \"Story 2\"): the pages are spaced by that width"},
    {"IntroductionNarrowerThanThePage", [](T& t) { t.png("kiv/res/common/ui/intro1.png", 700, 2); },
     "story 1 \"Story 1\": intro_pic \"intro1.png\" in kiv/res/common/ui/ is 700 wide, narrower than the "
     "phone page (750): the background shows beside it"},
    {"BackgroundSmallerThanTheScreen",
     [](T& t) { t.png("kiv/res/language/english/ui_pad/white.jpg", 1536, 2000); },
     "kiv/res/language/english/ui_pad/white.jpg: is 1536 x 2000, smaller than the tablet screen (1536 x "
     "2048): it does not cover it"},

    // The screens' own files, checked through the app's readers.
    {"ScreenPictureMissing", [](T& t) { t.remove("kiv/res/language/english/ui/nav.png"); },
     "kiv/res/language/english/ui/nav.png: missing: nothing is shown in its place (home, story page)"},
    {"ScreenFolderMissing", [](T& t) { t.removeAll("kiv/res/language/english/ui_pad"); },
     "kiv/res/language/english/ui_pad/: missing: the screens' files in it are not there "
     "(kiv/res/language/english/ui_pad/nav.png and the others)"},
    {"CommonShadowMissing", [](T& t) { t.remove("kiv/res/common/ui_pad/roll_shadow.png"); },
     "kiv/res/common/ui_pad/roll_shadow.png: missing: nothing is shown in its place (home)"},
    {"ScreenPictureDamaged", [](T& t) { t.raw("kiv/res/language/english/ui_pad/popup.png", "junk"); },
     "kiv/res/language/english/ui_pad/popup.png: does not decode (", false, true},
    {"FontMissing", [](T& t) { t.remove("fonts/BALONEY_.TTF"); },
     "fonts/BALONEY_.TTF: missing: its texts are drawn in the engine's default font"},
    {"FontNotAFont", [](T& t) { t.raw("fonts/Roboto-Light.ttf", "not a font"); },
     "fonts/Roboto-Light.ttf: not a usable font", false, true},
    {"SoundMissing", [](T& t) { t.remove("kiv/res/common/music/click.mp3"); },
     "kiv/res/common/music/click.mp3: missing: the app plays nothing for it"},
    {"ScreenPictureLinkedFromOutsideThePack", [](T& t) { t.linkOut("kiv/res/language/english/ui/logo.png"); },
     "kiv/res/language/english/ui/logo.png: refused (it lies outside the pack (it leads to ", false, true},

    // Files the app would refuse.
    {"PictureNameClimbingOutOfThePack",
     [](T& t) {
         // The name is taken relative to kiv/res/common/ui/, four folders deep in the pack, so the
         // fifth of the seven "../" already leaves it. cover2.png is still on disk, but no story
         // names it now.
         t.stories(3, {{2, {{"cover_pic", "\"../../../../../../../etc/passwd\""}}}});
     },
     "story 2 \"Story 2\": cover_pic \"../../../../../../../etc/passwd\" in kiv/res/common/ui/ is refused "
     "(it "
     "lies outside the pack (\"../\" climbs out of it)): the app shows nothing in its place"},
    {"CoverLinkedFromOutsideThePack", [](T& t) { t.linkOut("kiv/res/common/ui/cover2.png"); },
     "story 2 \"Story 2\": cover_pic \"cover2.png\" in kiv/res/common/ui/ is refused (it lies outside the "
     "pack "
     "(it leads to ",
     false, true},
    {"CoverLargerThanTheAppReads",
     [](T& t) { t.sparse("kiv/res/common/ui/cover3.png", (size_t(128) << 20) + 1); },
     "story 3 \"Story 3\": cover_pic \"cover3.png\" in kiv/res/common/ui/ does not decode (file too large "
     "(134217729 bytes, at most 128 MiB)): the app shows nothing in its place"},
    {"ContentFileLargerThanTheAppReads", [](T& t) { t.sparse("kiv/Source.json", (size_t(128) << 20) + 1); },
     "kiv/Source.json: not read (134217729 bytes, more than the 128 MiB the app reads): the app shows no "
     "stories"},

    // Encodings.
    {"ContentFileInUtf16", [](T& t) { t.content(std::string("\xFF\xFE[\0]\0", 6)); },
     "kiv/Source.json: not UTF-8 (it looks like UTF-16, little-endian): the app logs \"error\" and shows no "
     "stories"},
    {"ContentFileInUtf16WithoutAMark",  // read as "the document is empty" until it was named
     [](T& t) { t.content(std::string("\0[\0]", 4)); },
     "kiv/Source.json: not UTF-8 (it looks like UTF-16, big-endian): the app logs \"error\" and shows no "
     "stories"},
    {"TextNotUtf8",
     [](T& t) {
         // A lone 0xE9 followed by a space is not a valid UTF-8 sequence. Bytes are counted from
         // 1: C, a and f are the first three, so the bad one is byte 4.
         t.stories(3, {{2, {{"description", "\"Caf\xE9 au lait\""}}}});
     },
     "story 2 \"Story 2\": description is not UTF-8 (byte 0xE9 at byte 4 of the text): the screens leave "
     "such "
     "bytes out"},
    {"NameNotUtf8",
     [](T& t) {
         // Here the bad byte is in the name that every line about the story quotes, so the report
         // prints it there as the four characters \xE9.
         t.stories(3, {{2, {{"name", "\"Caf\xE9\""}}}});
     },
     "story 2 \"Caf\\xE9\": name is not UTF-8 (byte 0xE9 at byte 4 of the text): the screens leave such "
     "bytes out"},

    // A character that no font of the labels' chain has (one of a private
    // use area) shows nothing.
    {"NameNoFontCanDraw",
     [](T& t) {
         // The JSON escape stands for U+E000, which is EE 80 80 in UTF-8, the bytes the expected
         // line holds. It is valid text, so this is a warning and the exit status stays 0.
         t.stories(3, {{2, {{"name", "\"Jade \\ue000 Palace\""}}}});
     },
     "WARNING: story 2 \"Jade \xee\x80\x80 Palace\": name has characters no font can draw: U+E000 "
     "\"\xee\x80\x80\": the app draws them as nothing",
     true},

    // The property list.
    {"ConfigMissing", [](T& t) { t.remove("kiv/AppConfigs.plist"); },
     "kiv/AppConfigs.plist: missing: every setting is empty"},
    {"ConfigUnreadable", [](T& t) { t.rawConfig("<plist><dict><key>Android</key>"); },
     "kiv/AppConfigs.plist: not a readable property list: ", false, true},
    {"ConfigWithoutAndroid", [](T& t) { t.rawConfig("<plist><dict><key>iOS</key><dict/></dict></plist>"); },
     "kiv/AppConfigs.plist: no \"Android\" dictionary: every setting is empty"},
    {"ConfigWithoutAppId", [](T& t) { t.config([](Fields& c) { c.erase("AppId"); }); },
     "kiv/AppConfigs.plist: no key \"AppId\" in the \"Android\" dictionary: the setting is empty"},
    {"ConfigWithoutStoreHost", [](T& t) { t.config([](Fields& c) { c.erase("StoreHost"); }); },
     "kiv/AppConfigs.plist: no key \"StoreHost\" in the \"Android\" dictionary: the built-in address is "
     "used"},
    {"DebugSwitchOn", [](T& t) { t.config([](Fields& c) { c["isDebug"] = "1"; }); },
     "WARNING: kiv/AppConfigs.plist: isDebug is \"1\": the debug button is visible", true},
};

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Kinds, BrokenPackTest, ::testing::ValuesIn(kBrokenPacks),
                         [](const ::testing::TestParamInfo<BrokenPack>& info) { return info.param.name; });

// The debug button's picture is needed only while the button is shown, and
// the screens nothing opens need none of theirs.
TEST_F(CatalogueCheckTest, OnlyTheFilesOfScreensTheAppShowsAreNeeded) {
    // With isDebug "0" from SetUp, none of these three removals may show up in the report.
    removeAsset("kiv/res/language/english/ui/story_debug.png");
    removeAsset("kiv/res/language/english/ui_pad/starup.png");
    removeAsset("kiv/res/language/english/ui/vorl11_cover.jpg");
    CheckResult r = check();
    EXPECT_EQ(r.status, 0) << r.text;
    EXPECT_EQ(r.lines.back(), "0 problems, 0 warnings") << r.text;

    auto c = fullConfig();
    c["isDebug"] = "1";
    writeConfig(c);
    // The same pack with the debug button switched on: only story_debug.png is now missed, while
    // the other two pictures stay unneeded.
    r = check();
    EXPECT_EQ(r.status, 1);
    // The comparison skips the heading line. The parentheses around the expected vector keep the
    // macro from taking the commas inside its braces as separators between arguments.
    EXPECT_EQ(
        std::vector<std::string>(r.lines.begin() + 1, r.lines.end()),
        (std::vector<std::string>{
            "WARNING: kiv/AppConfigs.plist: isDebug is \"1\": the debug button is visible",
            "kiv/res/language/english/ui/story_debug.png: missing: nothing is shown in its place (home)",
            "1 problem, 1 warning"}));
}

// A pack folder given one level too deep is named for what it is.
TEST_F(CatalogueCheckTest, TheKivFolderGivenForThePackSaysWhichFolderIsMeant) {
    // assetDir() ends in a slash, so "kiv" can be appended directly.
    const CheckResult r = check({"--assets", assetDir() + "kiv"});
    EXPECT_EQ(r.status, 1);
    // One line stands for the whole mistake: the check does not go on to list each file it cannot
    // find under the wrong folder.
    ASSERT_EQ(r.lines.size(), 3u) << r.text;
    EXPECT_EQ(r.lines[1],
              "kiv/: missing (this looks like the pack's kiv/ folder: the asset folder is the one that "
              "holds it, " +
                  assetDir() + "): the app finds none of the pack's files");
}

TEST_F(CatalogueCheckTest, AStoryWithdrawnFromBothListsNeedsNoPicturesOrBadge) {
    // Without an order in either list the story is shown nowhere, so its bad badge and missing
    // pictures do not count. Stories 1 and 2 stay featured, which still meets the carousel's
    // minimum of two.
    writeStories(3, {{3, {{"order_normal", "null"}, {"order_feature", "null"}, {"type", "\"update\""}}}});
    removeAsset("kiv/res/common/ui/cover3.png");
    removeAsset("kiv/res/common/ui_pad/intro3.png");
    const CheckResult r = check();
    EXPECT_EQ(r.status, 0) << r.text;
    EXPECT_EQ(r.lines.back(), "0 problems, 0 warnings") << r.text;
}

TEST_F(CatalogueCheckTest, EveryFaultOfAStoryIsReportedInFileOrder) {
    // Story 2 gets two faults here and a third with its cover below. The cover is still checked
    // although the story drops out of the grid, because the story stays in the carousel.
    writeStories(3, {{1, {{"type", "\"update\""}}}, {2, {{"order_normal", "\"02\""}, {"share", ""}}}});
    removeAsset("kiv/res/common/ui/cover2.png");
    writeConfig([] {
        auto c = fullConfig();
        c["isDebug"] = "1";
        return c;
    }());
    const CheckResult r = check();
    EXPECT_EQ(r.status, 1);
    // Stories come in file order, each with its members first, then its place in the lists, then
    // its pictures; the property list follows the content file.
    const std::vector<std::string> expected = {
        "story 1 \"Story 1\": type \"update\" shows no badge (the badges are \"new\" and \"updata\")",
        "story 2 \"Story 2\": no member \"share\": the app reads it as null",
        "story 2 \"Story 2\": order_normal \"02\" is not a whole number: left out of the grid",
        "story 2 \"Story 2\": cover_pic \"cover2.png\" is missing from kiv/res/common/ui/",
        "WARNING: kiv/AppConfigs.plist: isDebug is \"1\": the debug button is visible",
        "4 problems, 1 warning",
    };
    ASSERT_EQ(r.lines.size(), expected.size() + 1) << r.text;
    EXPECT_EQ(std::vector<std::string>(r.lines.begin() + 1, r.lines.end()), expected);
}

// Random order values, duplicated records among them: the stories reported as
// left out are exactly those the app leaves out, each with a reason.
TEST_F(CatalogueCheckTest, LeftOutStoriesAreExactlyThoseTheAppLeavesOut) {
    // Raw JSON values: 2 and "\"2\"" ask for the same position as number and text, "\"\"" is an
    // empty text and not a dropped member, and 7 is beyond the count for any pack of six stories.
    const std::vector<std::string> values = {"1",     "2",      "3",    "4",    "5", "6",  "7",
                                             "\"2\"", "\"02\"", "\"\"", "null", "0", "-1", "true"};
    for (int n = 1; n <= 4; ++n) writePictures(n);
    // Only the orders matter here: the screens' pictures as 1 x 1 ones spare
    // each of the 150 checks the decoding of the full-size ones.
    for (const PackDescription::ScreenFile& f : PackDescription::screenFiles())
        if (f.kind == PackDescription::Kind::PICTURE)
            for (const PackDescription::Layout& layout : PackDescription::kLayouts)
                assets().writePng(PackDescription::pathOf(f, layout), 1, 1);
    // The fixed seed makes a failure come back on the next run of the same build.
    std::mt19937 random(11);
    for (int round = 0; round < 150; ++round) {
        std::vector<std::string> stories;
        // Six records share four story numbers, so each round has at least two with the same
        // number; they are identical records when their orders agree as well.
        for (int i = 0; i < 6; ++i) {
            // Story 1..4: equal numbers with equal values make identical records.
            stories.push_back(
                storyJson(1 + int(random() % 4), {{"order_normal", values[random() % values.size()]},
                                                  {"order_feature", values[random() % values.size()]}}));
        }
        writeContentFile(jsonArray(stories));
        const CheckResult r = check();
        SCOPED_TRACE(jsonArray(stories));

        // Drops what the app has loaded, so that the lists below come from this round's content
        // file and not from an earlier one.
        FileManagement::resetForTests();
        const AppList app = FileManagement::GetInstance()->getAppSource();
        // Each pass compares one order member with the list the app builds from it and with the
        // word the report uses for that list.
        for (const auto& [key, place, list] :
             {std::make_tuple("order_normal", "grid", FileManagement::GetInstance()->getDisplayAreaSource()),
              std::make_tuple("order_feature", "carousel",
                              FileManagement::GetInstance()->getFeaturedSource())}) {
            // The app's choice, by position: the first equal record is the one it took.
            std::set<size_t> kept;
            // Turns a record of the app's list back into its index in the file. If elements 2 and
            // 5 are identical, the search finds index 1, and element 5 counts as left out as a
            // duplicate.
            for (const AppRecord& rec : list)
                kept.insert(size_t(std::find(app.begin(), app.end(), rec) - app.begin()));
            std::set<size_t> expected;
            // An order of "null" means withdrawn on purpose, which is not reported. The report
            // counts from 1, hence i + 1; the index matches the file because every element here is
            // an object and none is skipped.
            for (size_t i = 0; i < app.size(); ++i)
                if (app[i].at(key) != "null" && !kept.count(i)) expected.insert(i + 1);
            std::set<size_t> reported;
            // Keeps only the lines about this list, as a story can be left out of one and shown in
            // the other. The number follows the six characters of "story ", and stoul stops at the
            // space after it.
            for (const std::string& line : r.lines) {
                if (line.find(std::string(": left out of the ") + place) == std::string::npos) continue;
                reported.insert(std::stoul(line.substr(6)));
                // A line with this phrase would say that a story is unused without saying why, so
                // its appearance means the check missed one of the app's rules.
                EXPECT_EQ(line.find("is not used by the app"), std::string::npos) << line;
            }
            // Comparing the sets catches both directions: a story left out without a line, and a
            // line about a story the app does show.
            EXPECT_EQ(reported, expected) << place << "\n" << r.text;
        }
    }
}

// The layout measures the grid's first cover and the carousel's first page:
// when they do not decode, every cell or page is 0 wide.
TEST_F(CatalogueCheckTest, AFirstPictureThatDoesNotDecodeSaysWhatTheLayoutLoses) {
    writeAsset("kiv/res/common/ui/cover1.png", "not a picture");
    writeAsset("kiv/res/common/ui/feature2.png", "not a picture");  // page 0 of three featured: story 2
    const CheckResult r = check();
    EXPECT_EQ(r.status, 1);
    // The heading, two problems and the summary: the other covers and pages are not also reported
    // as differing in size from a first one that has none.
    ASSERT_EQ(r.lines.size(), 4u) << r.text;
    EXPECT_EQ(r.lines[1].rfind("story 1 \"Story 1\": cover_pic \"cover1.png\" in kiv/res/common/ui/ does not "
                               "decode (",
                               0),
              0u)
        << r.lines[1];
    // The start and the end of the line are checked separately because the decoder's own message
    // stands between them.
    EXPECT_NE(
        r.lines[1].find("): the app shows nothing in its place, and the grid's cells, sized from this first "
                        "cover, are 0 x 0"),
        std::string::npos)
        << r.lines[1];
    EXPECT_NE(r.lines[2].find("feature2.png\" in kiv/res/common/ui/ does not decode ("), std::string::npos)
        << r.lines[2];
    EXPECT_NE(r.lines[2].find(", and the carousel's pages, spaced by this first page's width, all lie on one "
                              "another"),
              std::string::npos)
        << r.lines[2];
}

TEST_F(CatalogueCheckTest, UsageErrors) {
    // An unknown option, --assets without a value in both spellings, a folder that does not exist,
    // and a stray argument. All give status 2, so a script can tell a wrong call from a faulty
    // pack, which gives 1.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"}, {"--assets"}, {"--assets="}, {"--assets", assetDir() + "no-such-folder"}, {"extra"}};
    for (const auto& args : cases) {
        const CheckResult r = check(args);
        EXPECT_EQ(r.status, 2) << r.errors;
        // On stderr, so that a report piped on is never mistaken for one.
        EXPECT_EQ(r.text, "");
        EXPECT_EQ(r.errors.rfind("hub check: ", 0), 0u) << r.errors;
    }
    // Help that was asked for is a normal result: it goes to the standard output with status 0,
    // and nothing goes to stderr.
    for (const char* flag : {"--help", "-h"}) {
        const CheckResult help = check({flag});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.text.rfind("Usage: hub check [OPTION]...\n", 0), 0u) << help.text;
        EXPECT_NE(help.text.find("\n  --assets DIR  "), std::string::npos) << help.text;
        EXPECT_EQ(help.errors, "");
    }
}

// "hub check --assets pack" from the folder that holds pack/.
TEST_F(CatalogueCheckTest, ARelativeAssetsFolderIsTheCurrentFoldersOne) {
    // The current folder belongs to the whole process, so it is put back before any expectation is
    // checked; an assertion that ends the test early cannot then leave later tests in the wrong
    // folder.
    const std::filesystem::path saved = std::filesystem::current_path();
    const std::filesystem::path pack(assetDir());
    // assetDir() ends in a slash, so the first parent_path only strips that and the second goes up
    // a folder: "/tmp/a/pack/" gives "/tmp/a/pack" and then "/tmp/a". The option then gets just
    // "pack".
    std::filesystem::current_path(pack.parent_path().parent_path());
    const CheckResult r = check({"--assets", pack.parent_path().filename().string()});
    std::filesystem::current_path(saved);
    EXPECT_EQ(r.status, 0) << r.errors << r.text;
    ASSERT_FALSE(r.lines.empty()) << r.errors;
    // The heading shows the full path with its closing slash, which proves that the relative name
    // was resolved against the current folder.
    EXPECT_EQ(r.lines[0], "checking " + assetDir());
}

}  // namespace
