// The settings store: file format, corrupt files, failed flushes, and
// crash safety under SIGKILL.
#include <dirent.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "services/SettingsJson.h"
#include "support/FileSizeLimit.h"
#include "support/ReadFile.h"
#include "support/RealTime.h"
#include "support/TempDir.h"

using engine::FileUtils;
using engine::LogCapture;
using engine::UserDefault;

namespace {

// Puts the captured lines into one string, a newline after each. It serves as failure text in most
// places, but the long-key test also measures its size, so a change of format counts there.
std::string joined(const LogCapture& log) {
    std::string out;
    for (const std::string& line : log.lines()) out += line + "\n";
    return out;
}

// stat() follows symbolic links, so a link whose target is missing counts as absent here, just
// like a path that cannot be reached.
bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Names in the folder of `path` that begin with its name + ".tmp".
std::vector<std::string> temporariesOf(const std::string& path) {
    std::vector<std::string> out;
    const size_t slash = path.find_last_of('/');
    // For "/t/settings.json" the prefix is "settings.json.tmp", which matches both a plain
    // "settings.json.tmp" and a longer "settings.json.tmp-12-3". The path needs a slash, because
    // the folder to list is cut from the part up to it.
    const std::string prefix = path.substr(slash + 1) + ".tmp";
    if (DIR* d = ::opendir(path.substr(0, slash + 1).c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name).rfind(prefix, 0) == 0) out.push_back(e->d_name);
        ::closedir(d);
    }
    // The order is whatever readdir() gives, which is enough for callers that compare with an
    // empty list. A folder that cannot be opened gives an empty list too.
    return out;
}

// Runs `body` in a process that can open no more files (EMFILE), which no
// permission can get round.
void withNoFreeDescriptor(const std::function<void()>& body) {
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit none = saved;
    // Only the soft limit drops to 0, so the hard limit still allows the old value to be put back
    // without privileges. Descriptors already open keep working; a new one would need a number
    // below 0 and fails.
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    body();
    setrlimit(RLIMIT_NOFILE, &saved);
}

// Gives each test its own folder and a store that has read nothing yet. The folder is a member, so
// it is built before SetUp() and removed after TearDown(), and the store is gone before its folder
// is.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The path has to point at this test's folder before the first getInstance() of the test,
        // or the store would look for its file elsewhere.
        FileUtils::getInstance()->setWritablePath(dir_.path());
        UserDefault::destroyInstance();
    }
    // The store is one instance for the whole process, so its values would otherwise still be in
    // memory when the next test starts.
    void TearDown() override { UserDefault::destroyInstance(); }

    // A fresh store that reads the folder's file again.
    UserDefault* reopen() {
        // Ends the life of the current store: pointers from earlier getInstance() calls must be
        // replaced by the returned one, and values that were not flushed are lost, as the
        // failed-flush test relies on.
        UserDefault::destroyInstance();
        return UserDefault::getInstance();
    }
    std::string settingsPath() const { return dir_.file("settings.json"); }

    TempDir dir_;
};

TEST_F(SettingsStoreTest, FileIsSortedReadableJsonThatRoundTripsAnyText) {
    UserDefault* store = UserDefault::getInstance();
    EXPECT_EQ(store->getFilePath(), settingsPath());
    EXPECT_EQ(store->getIntegerForKey("storage_get_it"), 0);
    EXPECT_EQ(store->getStringForKey("storage_like", "dflt"), "dflt");
    store->setStringForKey("storage_like", "001");
    store->setIntegerForKey("storage_get_it", 100);
    ASSERT_TRUE(store->flush());
    // The keys were set in the other order, so this also proves the sorting. "001" was set as text
    // and keeps its quotes and leading zeros, while 100 is written as a bare number.
    EXPECT_EQ(readFile(settingsPath()), "{\n  \"storage_get_it\": 100,\n  \"storage_like\": \"001\"\n}\n");

    // Mixes multi-byte UTF-8 with characters JSON has to escape and a control byte. The NUL is
    // added as a separate one-character string because a std::string built from a plain literal
    // stops at the first NUL.
    const std::string tricky =
        std::string("Caf\xC3\xA9 \xF0\x9D\x84\x9E \"quoted\" back\\slash\n\t\x01 nul:") +
        std::string(1, '\0') + " \xE2\x80\xA8 end";
    store->setStringForKey("tricky", tricky);
    store->setStringForKey("\xE9\x94\xAE \"key\"", "");
    // Written as a subtraction because 2147483648 does not fit an int, so the smallest int cannot
    // be spelled as one negated int literal.
    store->setIntegerForKey("negative", -2147483647 - 1);
    store->setIntegerForKey("storage_get_it", 50);
    store->deleteValueForKey("storage_like");
    ASSERT_TRUE(store->flush());

    store = reopen();
    EXPECT_EQ(store->getStringForKey("tricky"), tricky);
    // The value stored under this key is empty, which getStringForKey() could not tell from a
    // missing key, so the presence itself is asked for.
    EXPECT_TRUE(store->hasKey("\xE9\x94\xAE \"key\""));
    EXPECT_EQ(store->getIntegerForKey("negative"), -2147483647 - 1);
    EXPECT_EQ(store->getIntegerForKey("storage_get_it"), 50);
    EXPECT_FALSE(store->hasKey("storage_like"));
    EXPECT_EQ(temporariesOf(settingsPath()), std::vector<std::string>{});

    // Another JSON reader agrees with what was written.
    const std::string text = readFile(settingsPath());
    rapidjson::Document doc;
    // RapidJSON does not check the encoding of strings unless this flag is given, so without it
    // broken UTF-8 in the file would pass.
    doc.Parse<rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
    ASSERT_FALSE(doc.HasParseError());
    // The length is passed along because the text holds a NUL, at which a plain C string would
    // end.
    EXPECT_EQ(std::string(doc["tricky"].GetString(), doc["tricky"].GetStringLength()), tricky);
}

TEST_F(SettingsStoreTest, AHandWrittenFileIsRead) {
    dir_.writeText(
        "settings.json",
        "{ \"storage_later_times\": 104, \"storage_noti\": \"100\", \"storage_rate\": \";4.5#120;;\",\n"
        "  \"big\": 99999999999, \"word\": \"abc\" }");
    UserDefault* store = UserDefault::getInstance();
    EXPECT_EQ(store->getIntegerForKey("storage_later_times"), 104);
    EXPECT_EQ(store->getIntegerForKey("storage_noti"), 100);  // a number written as text
    EXPECT_EQ(store->getStringForKey("storage_rate"), ";4.5#120;;");
    EXPECT_EQ(store->getIntegerForKey("big"), 2147483647);  // clamped, and kept as written
    // Text that is not a number gives the caller's default, and 7 cannot be confused with a plain
    // 0.
    EXPECT_EQ(store->getIntegerForKey("word", 7), 7);
    EXPECT_EQ(store->getStringForKey("storage_later_times"), "104");
    ASSERT_TRUE(store->flush());
    EXPECT_NE(readFile(settingsPath()).find("\"big\": 99999999999"), std::string::npos);
}

// Builds the deeply nested inputs. The largest single run is 200000 pieces of five characters, a
// million bytes, hence the reserve().
std::string repeated(const std::string& piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// Files that are not a JSON object: nothing in them can be trusted.
TEST_F(SettingsStoreTest, AFileThatIsNotAJsonObjectIsMovedAsideAndTheStoreStartsEmpty) {
    // The two entries with a NUL inside carry their length, since the literal would otherwise be
    // cut there: {"a": 1} is 8 bytes and the NUL makes 9.
    std::vector<std::string> broken = {
        "",
        "   \n",
        "{\"storage_get_it\": 100",
        "[1, 2]",
        "null",
        "\"storage_get_it\"",
        "{\"a\": 1} trailing",
        "{\"a\": 1,}",
        "{\"a\": 01}",
        "{\"a\": \"x\ty\"}",
        "{\"a\": \"\\x\"}",
        "{\"a\": \"\\u12\"}",
        "{'a': 1}",
        std::string("{\"a\": 1}\0", 9),
        std::string("{\"a\": \"x\0y\"}", 12),
    };
    // Deep nesting that used to overflow the reader's stack.
    for (size_t depth : {20000u, 200000u}) {
        // Four shapes for each depth: arrays left open, objects left open, arrays properly closed,
        // which is valid JSON but no object, and a good first member before an open nest. In the
        // last one the good member must not be rescued either.
        broken.push_back(repeated("[", depth));
        broken.push_back(repeated("{\"a\":", depth));
        broken.push_back(repeated("[", depth) + repeated("]", depth));
        broken.push_back("{\"storage_get_it\": 100, \"x\": " + repeated("[", depth));
    }
    // Counts the files tried, and with them the expected suffix: all copies stay in the one
    // folder, so the third file must land in ".corrupt-3".
    int n = 0;
    for (const std::string& content : broken) {
        ++n;
        // Failure messages show the first 40 bytes only, as some of these contents are up to a
        // million bytes long.
        const std::string label = content.substr(0, 40);
        dir_.writeBytes("settings.json", std::vector<uint8_t>(content.begin(), content.end()));
        LogCapture log;
        UserDefault* store = reopen();
        EXPECT_EQ(log.countContaining("SETTINGS: "), 1u) << label;
        EXPECT_FALSE(store->hasKey("storage_get_it")) << label;
        EXPECT_FALSE(store->hasKey("a")) << label;
        const std::string aside = settingsPath() + ".corrupt-" + std::to_string(n);
        EXPECT_EQ(readFile(aside), content) << "earlier copies are never replaced";
        // The damaged file is moved and not copied, so its place is empty until the flush after
        // the loop writes a new one.
        EXPECT_FALSE(exists(settingsPath()));
        EXPECT_EQ(log.countContaining(aside), 1u) << label;
    }
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey("storage_get_it", 100);
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(reopen()->getIntegerForKey("storage_get_it"), 100);
}

// One member the store never writes costs that member only: the rest is kept,
// the original goes aside once, and the file is rewritten clean.
TEST_F(SettingsStoreTest, OneBadValueIsDroppedAndEveryOtherValueKept) {
    // One bad value and the reason the log must give for dropping it. The value is pasted into the
    // file as raw JSON, so text cases bring their own quotes.
    struct Case {
        std::string value;  // the JSON text of "storage_later_times"
        std::string why;    // part of the log line
    };
    // Whole numbers are judged by their spelling: 104.0 and 1e3 are refused although their values
    // are whole, and 1e400 is reported for its exponent and not for its size. Plain digits are
    // refused once they leave the 64-bit signed range, so 9223372036854775808, one above the
    // maximum, is the first to fail upwards.
    const std::vector<Case> cases = {
        {"104.7", "104.7 is not a whole number"},
        {"104.0", "is not a whole number"},
        {"1e3", "1e3 is not a whole number"},
        {"-2E+2", "is not a whole number"},
        {"9223372036854775808", "9223372036854775808 is out of range"},
        {"-9223372036854775809", "is out of range"},
        {"99999999999999999999999999999999", "is out of range"},
        {"1e400", "is not a whole number"},
        {repeated("9", 5000), "is out of range"},
        {"true", "true or false is neither"},
        {"null", "null is neither"},
        {"[104]", "an array is neither"},
        {"{\"n\": 104}", "an object is neither"},
        {"\"\xC3\x28\"", "not valid UTF-8"},
        {"\"abc\xFF\"", "not valid UTF-8"},
        {"\"\xC0\xAF\"", "not valid UTF-8"},      // overlong
        {"\"\xED\xA0\x80\"", "not valid UTF-8"},  // an encoded surrogate
        {"\"\\ud800\"", "not valid UTF-8"},
        {"\"\\udc00x\"", "not valid UTF-8"},
        {"\"\\ud800\\u0041\"", "not valid UTF-8"},
        {repeated("[", 200000) + repeated("]", 200000), "an array is neither"},
        {repeated("{\"a\":", 200000) + "1" + repeated("}", 200000), "an object is neither"},
    };
    // One good member stands before the bad one and three after it, so the reader has to carry on
    // past the bad value. That makes the "4 kept, 1 dropped" expected below.
    const std::string tail =
        ", \"storage_like\": \"0101\", \"storage_rate\": \";4.5#120;;\", \"storage_noti\": 100}";
    int copies = 0;
    for (const Case& c : cases) {
        const std::string label = c.value.substr(0, 40);
        const std::string content = "{\"storage_get_it\": 50, \"storage_later_times\": " + c.value + tail;
        dir_.writeText("settings.json", content);
        UserDefault* store;
        {
            // This capture covers the repairing launch alone. It ends with its block, so that the
            // second launch below is counted from zero.
            LogCapture log;
            store = reopen();
            // Two lines in all: one for the dropped member and one with the totals.
            EXPECT_EQ(log.countContaining("SETTINGS: "), 2u) << label << "\n" << joined(log);
            EXPECT_EQ(log.countContaining("\"storage_later_times\" dropped: "), 1u) << label << joined(log);
            EXPECT_EQ(log.countContaining(c.why), 1u) << label << "\n" << joined(log);
            EXPECT_EQ(log.countContaining("4 kept, 1 dropped"), 1u) << label << joined(log);
        }
        EXPECT_FALSE(store->hasKey("storage_later_times")) << label;
        EXPECT_EQ(store->getIntegerForKey("storage_get_it"), 50) << label;
        EXPECT_EQ(store->getStringForKey("storage_like"), "0101") << label;
        EXPECT_EQ(store->getStringForKey("storage_rate"), ";4.5#120;;") << label;
        EXPECT_EQ(store->getIntegerForKey("storage_noti"), 100) << label;
        // The untouched original aside, the file itself clean.
        EXPECT_EQ(readFile(settingsPath() + ".corrupt-" + std::to_string(++copies)), content) << label;
        // The repair happens while the store is loaded, with no flush() in between, and gives the
        // same sorted layout as an ordinary save.
        EXPECT_EQ(readFile(settingsPath()),
                  "{\n  \"storage_get_it\": 50,\n  \"storage_like\": \"0101\",\n  \"storage_noti\": 100,\n"
                  "  \"storage_rate\": \";4.5#120;;\"\n}\n")
            << label;
        LogCapture again;
        // This launch reads the repaired file, which has nothing left to drop, so it must neither
        // log nor take the next copy number.
        EXPECT_EQ(reopen()->getStringForKey("storage_like"), "0101");
        EXPECT_EQ(again.countContaining("SETTINGS: "), 0u) << "the drop is reported once";
        EXPECT_FALSE(exists(settingsPath() + ".corrupt-" + std::to_string(copies + 1)));
    }
}

TEST_F(SettingsStoreTest, ValuesAtTheLimitsAndAFileWithNothingWrongAreLeftAsWritten) {
    // Everything here is unusual but valid: both ends of the 64-bit range, a negative zero, an
    // escaped surrogate pair, an escaped NUL and an empty key. The replacement character is
    // written as itself and must not be taken for a sign of bad encoding.
    const std::string content =
        "{\"max\": 9223372036854775807, \"min\": -9223372036854775808, \"zero\": -0,\n"
        " \"pair\": \"\\ud834\\udd1e\", \"replacement\": \"\xEF\xBF\xBD\", \"nul\": \"a\\u0000b\",\n"
        " \"escapes\": \"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\", \"\": \"empty key\", \"big\": 99999999999}";
    dir_.writeText("settings.json", content);
    LogCapture log;
    UserDefault* store = reopen();
    EXPECT_EQ(log.countContaining("SETTINGS: "), 0u) << joined(log);
    EXPECT_EQ(store->getStringForKey("max"), "9223372036854775807");
    EXPECT_EQ(store->getStringForKey("min"), "-9223372036854775808");
    EXPECT_EQ(store->getIntegerForKey("max"), 2147483647);
    EXPECT_EQ(store->getIntegerForKey("min"), -2147483647 - 1);
    // The default of 7 shows that the 0 comes from the file and not from a missing key.
    EXPECT_EQ(store->getIntegerForKey("zero", 7), 0);
    EXPECT_EQ(store->getStringForKey("pair"), "\xF0\x9D\x84\x9E");
    EXPECT_EQ(store->getStringForKey("replacement"), "\xEF\xBF\xBD");
    EXPECT_EQ(store->getStringForKey("nul"), std::string("a\0b", 3));
    EXPECT_EQ(store->getStringForKey("escapes"), "\"\\/\b\f\n\r\t\xC3\xA9");
    EXPECT_EQ(store->getStringForKey(""), "empty key");
    // The keys are out of order and some characters are escaped without need, so a rewrite in the
    // store's own layout would show at once.
    EXPECT_EQ(readFile(settingsPath()), content) << "a file with nothing dropped is not rewritten";
    EXPECT_FALSE(exists(settingsPath() + ".corrupt-1"));
}

TEST_F(SettingsStoreTest, RepeatedKeysBadKeysAndManyBadMembers) {
    // The last usable value of a key wins; the earlier ones count as dropped.
    dir_.writeText("settings.json",
                   "{\"k\": 1, \"k\": 2, \"k\": 2.5, \"\xFF\": 3, \"ok\": \"yes\", \"k\\ud800\": 4}");
    {
        LogCapture log;
        UserDefault* store = reopen();
        // 2.5 comes last but is unusable, so it does not displace the 2 before it; the 1 gives way
        // to the 2.
        EXPECT_EQ(store->getIntegerForKey("k"), 2);
        EXPECT_EQ(store->getStringForKey("ok"), "yes");
        EXPECT_EQ(store->getStringForKey("k"), "2");
        EXPECT_EQ(log.countContaining("\"k\" dropped: it appears again later"), 1u) << joined(log);
        EXPECT_EQ(log.countContaining("\"k\" dropped: 2.5 is not a whole number"), 1u) << joined(log);
        // The bad byte of the key appears in the log as the replacement character. The other bad
        // key begins with a "k", so it does not match this text and the count stays at one.
        EXPECT_EQ(log.countContaining("\"\xEF\xBF\xBD\" dropped: the key is not valid UTF-8"), 1u)
            << joined(log);
        // Six members: "k" as 2 and "ok" are kept; the 1, the 2.5 and the two members with bad
        // keys are dropped.
        EXPECT_EQ(log.countContaining("2 kept, 4 dropped"), 1u) << joined(log);
        EXPECT_TRUE(exists(settingsPath() + ".corrupt-1"));
    }

    // Thousands of bad members: twenty named, one line for the rest.
    std::string content = "{\"storage_get_it\": 100";
    for (int i = 0; i < 5000; ++i) content += ", \"bad" + std::to_string(i) + "\": 0.5";
    content += "}";
    dir_.writeText("settings.json", content);
    LogCapture log;
    UserDefault* store = reopen();
    EXPECT_EQ(store->getIntegerForKey("storage_get_it"), 100);
    EXPECT_EQ(log.countContaining(" dropped: "), 20u);
    EXPECT_EQ(log.countContaining("4980 more dropped"), 1u) << joined(log).substr(0, 2000);
    // 20 named members, one line for the other 4980 and one line with the totals make 22.
    EXPECT_EQ(log.countContaining("SETTINGS: "), 22u);
    // The first half of the test already used ".corrupt-1" in this folder.
    EXPECT_EQ(readFile(settingsPath() + ".corrupt-2"), content);

    // A very long bad key is cut in the log.
    dir_.writeText("settings.json", "{\"" + std::string(100000, 'x') + "\": true}");
    LogCapture longKey;
    reopen();
    EXPECT_EQ(longKey.countContaining("\"xxxxxxxxxxxxxxxxxxxx"), 1u);
    // The key is 100000 characters long, so a log that printed it whole would exceed this bound a
    // hundred times over.
    EXPECT_LT(joined(longKey).size(), 1000u);
}

// When the original cannot be kept aside, nothing is rewritten: the file
// stays as it was, and the kept values are still served.
TEST_F(SettingsStoreTest, WithoutACopyOfTheOriginalTheFileIsLeftAlone) {
    const std::string content = "{\"storage_get_it\": 100, \"bad\": 1.5}";
    dir_.writeText("settings.json", content);
    // Takes the suffixes 1 to 9999. The test needs the store to run out of names within that
    // range; if the store's highest suffix changes, this bound has to follow.
    for (int n = 1; n < 10000; ++n) {
        // Every copy name taken (a symbolic link is never followed or replaced).
        ASSERT_EQ(::symlink("nowhere", (settingsPath() + ".corrupt-" + std::to_string(n)).c_str()), 0);
    }
    LogCapture log;
    UserDefault* store = reopen();
    EXPECT_EQ(store->getIntegerForKey("storage_get_it"), 100);
    EXPECT_EQ(log.countContaining("the original cannot be kept aside"), 1u) << joined(log);
    // "bad" exists nowhere but in this file, so a rewrite without a copy would lose it for good.
    EXPECT_EQ(readFile(settingsPath()), content);
}

// Random texts near JSON: the store's reader must take exactly what a
// standard JSON reader takes, and never crash or hang on the rest.
TEST_F(SettingsStoreTest, TheReaderAgreesWithRapidJsonOnRandomTexts) {
    // Tokens both valid and slightly wrong, such as 01, "1." or a cut-off "nul". The strings that
    // are well formed hold valid UTF-8 and paired surrogates, because the loop below expects each
    // string value to be accepted.
    const std::vector<std::string> pieces = {"{",
                                             "}",
                                             "[",
                                             "]",
                                             ",",
                                             ":",
                                             " ",
                                             "\n",
                                             "\"k\"",
                                             "\"storage_like\"",
                                             "\"a\\u00e9\"",
                                             "\"\\ud83d\\ude00\"",
                                             "\"\\\"\"",
                                             "\"\\q\"",
                                             "\"\xC3\xA9\"",
                                             "1",
                                             "-0",
                                             "01",
                                             "1.5",
                                             "1.",
                                             ".5",
                                             "1e5",
                                             "1E-2",
                                             "-",
                                             "true",
                                             "false",
                                             "null",
                                             "nul",
                                             "tru",
                                             "\"",
                                             "\\",
                                             "x",
                                             "9223372036854775807",
                                             "-9223372036854775808",
                                             "\t",
                                             "\"\\u00\"",
                                             "e",
                                             "+1"};
    // The fixed seed and the plain remainders below give the same texts on each run, so a failure
    // can be repeated. Adding or moving a piece changes the texts that follow.
    std::mt19937 random(2024);
    int usable = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        if (round % 2 == 0) {
            // A valid object with one random mutation.
            text = "{\"a\": 1, \"b\": [true, {\"c\": null}], \"d\": \"x\"}";
            // The position lies between 0 and the last character, so erasing and replacing have a
            // character to act on, and an insertion lands before the end.
            const size_t at = random() % text.size();
            const std::string& piece = pieces[random() % pieces.size()];
            switch (random() % 3) {
                case 0:
                    text.erase(at, 1);
                    break;
                case 1:
                    text.insert(at, piece);
                    break;
                default:
                    text.replace(at, 1, piece);
            }
        } else {
            // Between 1 and 12 pieces. Most such texts are not JSON at all, which exercises the
            // refusals, while the mutated objects supply most of the usable ones.
            const int count = 1 + static_cast<int>(random() % 12);
            for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
        }
        rapidjson::Document doc;
        // The iterative mode keeps RapidJSON from recursing into nested values.
        doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
        engine::detail::SettingsParse ours = engine::detail::parseSettingsJson(text);
        // RapidJSON also accepts an array, a number or a lone word as a whole document, but a
        // settings file has to be an object, so the two are compared on that narrower rule.
        const bool rapidObject = !doc.HasParseError() && doc.IsObject();
        ASSERT_EQ(ours.usable, rapidObject) << text << "\n" << ours.fault;
        if (!rapidObject) {
            EXPECT_FALSE(ours.fault.empty()) << text;
            continue;
        }
        ++usable;
        // Both sides list repeated keys separately, and the store's parser lists the members it
        // drops as well. Choosing between repeated keys is therefore not done at this level.
        ASSERT_EQ(ours.members.size(), doc.MemberCount()) << text;
        size_t i = 0;
        for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it, ++i) {
            // Members are paired by position, so the parser has to keep the order of the text.
            const auto& m = ours.members[i];
            EXPECT_EQ(m.key, std::string(it->name.GetString(), it->name.GetStringLength())) << text;
            using Kind = engine::detail::SettingsMember::Kind;
            if (it->value.IsString()) {
                EXPECT_EQ(m.kind, Kind::TEXT) << text;
                EXPECT_EQ(m.text, std::string(it->value.GetString(), it->value.GetStringLength())) << text;
            } else if (it->value.IsInt64() && m.kind == Kind::INTEGER) {
                EXPECT_EQ(m.integer, it->value.GetInt64()) << text;
            } else {
                // A fraction or exponent: RapidJSON makes a double of it too.
                EXPECT_TRUE(m.kind == Kind::DROPPED || (it->value.IsDouble() && m.integer == 0)) << text;
            }
        }
    }
    EXPECT_GT(usable, 1000) << "the mutations must leave many usable files, or the test proves little";
}

// The file as last written: a rewrite renames a new file over it, which
// changes the inode and the times.
struct FileStamp {
    ino_t inode = 0;
    long long mtimeNs = 0;
    long long ctimeNs = 0;
    // All three must agree: a file system may give a freed inode number to the next file, and then
    // the times still tell the two apart.
    bool operator==(const FileStamp& o) const {
        return inode == o.inode && mtimeNs == o.mtimeNs && ctimeNs == o.ctimeNs;
    }
};

FileStamp stampOf(const std::string& path) {
    struct stat st;
    FileStamp out;
    // A file that cannot be examined gives the all-zero stamp. Two of those compare equal, so a
    // caller has to check for a real inode first.
    if (::stat(path.c_str(), &st) != 0) return out;
    out.inode = st.st_ino;
    // Seconds and nanoseconds become one number, so 2 s and 5 ns give 2000000005. Whole seconds
    // would be too coarse, as these saves follow each other at once.
    out.mtimeNs = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    out.ctimeNs = st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
    return out;
}

TEST_F(SettingsStoreTest, SettingTheValueAlreadyStoredWritesNothing) {
    // A first launch with nothing set still leaves a file.
    ASSERT_TRUE(UserDefault::getInstance()->flush());
    EXPECT_EQ(readFile(settingsPath()), "{}\n");

    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey("storage_later_times", 0);
    store->setStringForKey("storage_story_ids", "a;b;");
    ASSERT_TRUE(store->flush());
    const std::string written = readFile(settingsPath());
    const FileStamp before = stampOf(settingsPath());
    // Without a real stamp the comparisons in the loop would prove nothing.
    ASSERT_NE(before.inode, 0u);

    // Every way of setting what is already there, in the same store and in
    // the next launch's, which read it from the file.
    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch);
        if (launch == 1) store = reopen();
        store->setIntegerForKey("storage_later_times", 0);
        store->setStringForKey("storage_story_ids", "a;b;");
        // Removing a key that is not there counts as no change.
        store->deleteValueForKey("never_stored");
        // A flush with nothing to write still reports success, here twice in a row.
        EXPECT_TRUE(store->flush());
        EXPECT_TRUE(store->flush());
        EXPECT_TRUE(stampOf(settingsPath()) == before) << "the file was written again";
        EXPECT_EQ(readFile(settingsPath()), written);
        EXPECT_EQ(temporariesOf(settingsPath()), std::vector<std::string>{});
    }

    // Any real change is saved: a new number, a new text, the same digits as
    // a string instead of a number, a removal.
    const struct {
        const char* what;
        // A plain function pointer is enough because none of the lambdas below captures anything.
        void (*change)(UserDefault*);
        // The whole file after this step. The steps build on each other: "text" still expects the
        // 1 that "number" stored, so they cannot be reordered or run alone.
        const char* file;
    } changes[] = {
        {"number", [](UserDefault* s) { s->setIntegerForKey("storage_later_times", 1); },
         "{\n  \"storage_later_times\": 1,\n  \"storage_story_ids\": \"a;b;\"\n}\n"},
        {"text", [](UserDefault* s) { s->setStringForKey("storage_story_ids", "a;"); },
         "{\n  \"storage_later_times\": 1,\n  \"storage_story_ids\": \"a;\"\n}\n"},
        {"kind", [](UserDefault* s) { s->setStringForKey("storage_later_times", "1"); },
         "{\n  \"storage_later_times\": \"1\",\n  \"storage_story_ids\": \"a;\"\n}\n"},
        {"removal", [](UserDefault* s) { s->deleteValueForKey("storage_story_ids"); },
         "{\n  \"storage_later_times\": \"1\"\n}\n"},
    };
    FileStamp last = before;
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.change(store);
        ASSERT_TRUE(store->flush());
        EXPECT_EQ(readFile(settingsPath()), c.file);
        const FileStamp now = stampOf(settingsPath());
        // Compared with the stamp of the previous step and not with the first one, so each change
        // must cause a write of its own.
        EXPECT_FALSE(now == last);
        last = now;
        // Holds after each step, since a stored number 1 is read as the text "1" as well. The call
        // also ends the store the loop was using, which is why the pointer is fetched anew.
        EXPECT_EQ(reopen()->getStringForKey("storage_later_times"), "1");
        store = UserDefault::getInstance();
    }
}

TEST_F(SettingsStoreTest, AFailedFlushKeepsTheOldFileAndTheValuesInMemory) {
    UserDefault* store = UserDefault::getInstance();
    store->setStringForKey("storage_like", "010");
    ASSERT_TRUE(store->flush());
    const std::string old = readFile(settingsPath());

    // A disk that fills up: the file-size limit makes write() fail with EFBIG,
    // for root as for anyone.
    {
        // Both start as true, so a body that did not run could not pass for two failed saves.
        bool saved1 = true, saved2 = true;
        size_t settingsLines = 0, tooLarge = 0;
        withFileSizeLimit(4096, [&] {
            // This value alone is far larger than the 4096-byte limit, so no complete file can
            // fit.
            store->setStringForKey("storage_rate", std::string(100000, ';'));
            store->setStringForKey("storage_like", "111");
            LogCapture log;
            saved1 = store->flush();
            // The failed save leaves its changes pending, so the second flush has to try again and
            // fail again. Treating them as saved would make it return true without writing.
            saved2 = store->flush();
            settingsLines = log.countContaining("SETTINGS: ");
            // The system's own text for EFBIG, which shows that the log passes on the real cause.
            // "Too many open files" below does the same for EMFILE.
            tooLarge = log.countContaining("File too large");
        });
        EXPECT_FALSE(saved1);
        EXPECT_FALSE(saved2);
        EXPECT_EQ(settingsLines, 2u) << "one line per failed flush";
        EXPECT_EQ(tooLarge, 2u);
    }
    EXPECT_EQ(readFile(settingsPath()), old);
    EXPECT_EQ(temporariesOf(settingsPath()), std::vector<std::string>{});
    EXPECT_EQ(store->getStringForKey("storage_like"), "111");

    // No new file can be made. chmod does not stop root, a process out of
    // descriptors stops everyone. Without root, a read-only folder is tried
    // as well.
    {
        LogCapture log;
        bool saved = true;
        withNoFreeDescriptor([&] { saved = store->flush(); });
        EXPECT_FALSE(saved);
        EXPECT_EQ(log.countContaining("SETTINGS: "), 1u);
        EXPECT_EQ(log.countContaining("Too many open files"), 1u);
    }
    if (::geteuid() != 0) {
        // Without write permission on the folder no new file can be created in it, although
        // settings.json itself could still be read.
        ASSERT_EQ(::chmod(dir_.path().c_str(), 0555), 0);
        LogCapture log;
        EXPECT_FALSE(store->flush());
        EXPECT_EQ(log.countContaining("SETTINGS: "), 1u);
        ::chmod(dir_.path().c_str(), 0755);
    }
    EXPECT_EQ(readFile(settingsPath()), old);
    EXPECT_EQ(store->getStringForKey("storage_like"), "111");
    // Opening the store again reads the disk, so the unsaved "111" gives way to the last value
    // that was saved.
    EXPECT_EQ(reopen()->getStringForKey("storage_like"), "010");

    // A writable folder that cannot exist (a file is in the way): the store
    // works in memory only.
    dir_.writeText("plain-file", "x");
    // "plain-file" is an ordinary file, so no folder can be created below it, whatever the
    // permissions.
    FileUtils::getInstance()->setWritablePath(dir_.file("plain-file/storyhub"));
    store = reopen();
    store->setIntegerForKey("storage_noti", 100);
    // Capturing starts after the store was opened, so the one line expected belongs to the flush.
    LogCapture log;
    EXPECT_FALSE(store->flush());
    EXPECT_EQ(log.countContaining("SETTINGS: "), 1u);
    EXPECT_EQ(store->getIntegerForKey("storage_noti"), 100);
}

// A child flushes in a tight loop and is killed at a random moment, again and
// again. Every time the file must parse and hold the last value the child
// reported saved, or the one it was saving.
TEST_F(SettingsStoreTest, SurvivesSigkillAtAnyMoment) {
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayUs(0, 3000 * realTimeScale());
    // The counter found in the file after the previous round. It is the least the next round may
    // find, because each child continues from the file.
    long previous = 0;
    int tornOrWrong = 0;
    // Must end above 75 of the 300 rounds.
    int roundsWithProgress = 0;
    const int kRounds = 300;
    // The parent holds no store when it forks, so each child creates its own from the file on
    // disk.
    UserDefault::destroyInstance();
    for (int round = 0; round < kRounds; ++round) {
        // The child reports its finished saves through this pipe. What it has written stays
        // readable after it is killed.
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            engine::Log::setQuiet(true);
            UserDefault* store = UserDefault::getInstance();
            int k = store->getIntegerForKey("counter");
            // The parent waits for this message to arrive and does not use its value.
            const int ready = -1;
            if (::write(fds[1], &ready, sizeof ready) != sizeof ready) ::_exit(3);
            for (;;) {
                ++k;
                store->setIntegerForKey("counter", k);
                // Sizes change with k, so a torn file cannot pass for a whole one.
                store->setStringForKey("text", std::string(k % 3000, 'z') + std::to_string(k));
                // A number is sent only after its save succeeded. A kill between the two steps
                // leaves the file one ahead of the reports, which the check below allows for.
                if (store->flush() && ::write(fds[1], &k, sizeof k) != sizeof k) ::_exit(3);
            }
        }
        ::close(fds[1]);
        // Kill while the child saves, not while it starts.
        int k = 0;
        // Blocks until the child has opened its store. If the child ends early, read() returns 0
        // and the test stops here.
        ASSERT_EQ(::read(fds[0], &k, sizeof k), static_cast<ssize_t>(sizeof k));
        ::usleep(delayUs(random));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child that gave up by itself exits with 3 and is caught here, since its round would
        // say nothing about being killed.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        // Starts from the previous round's value in case no save was reported. The loop below ends
        // at end of file, which comes because the child is dead and the parent has closed its own
        // writing end.
        long acked = previous;
        while (::read(fds[0], &k, sizeof k) == sizeof k) acked = k;
        ::close(fds[0]);

        const std::string text = readFile(settingsPath());
        long counter = 0;
        std::string body;
        rapidjson::Document doc;
        doc.Parse<rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
        // A missing or empty file is accepted only until a first save has been seen; after that it
        // counts as unreadable.
        if (text.empty() && previous == 0) {
            counter = 0;  // killed before the first save ever finished
        } else if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("counter") ||
                   !doc.HasMember("text")) {
            ++tornOrWrong;
            ADD_FAILURE() << "round " << round << ": unreadable file: " << text.substr(0, 80);
            break;
        } else {
            counter = doc["counter"].GetInt64();
            body = doc["text"].GetString();
            // The text is derived from the counter: 5 goes with "zzzzz5" and 3001 with "z3001". A
            // file that mixes two saves therefore fails even when it is valid JSON.
            if (body != std::string(counter % 3000, 'z') + std::to_string(counter)) ++tornOrWrong;
        }
        // With 41 as the last report, the file may hold 41, or 42 if the kill came before that
        // save was reported. Less means a reported save was lost.
        if (counter != acked && counter != acked + 1) {
            ++tornOrWrong;
            ADD_FAILURE() << "round " << round << ": file holds " << counter << ", last saved " << acked;
        }
        // Equal values are no failure: the child was killed before its first save of the round
        // took effect.
        if (counter > previous) ++roundsWithProgress;
        previous = counter;
    }
    EXPECT_EQ(tornOrWrong, 0);
    // The kills must land while saves are under way, or the test proves nothing.
    EXPECT_GT(roundsWithProgress, kRounds / 4);
    RecordProperty("rounds_with_a_new_value", roundsWithProgress);
    // The counter starts at 0 and grows by one per attempted save, so its final value tells how
    // many the rounds got through. Both properties only go into the test report.
    RecordProperty("saves_seen", static_cast<int>(previous));
}

}  // namespace
