// The hub command line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <fstream>

#include "cli/Options.h"
#include "support/TempDir.h"

using desktop::Options;
using desktop::parseOptions;

namespace {

// EXPECT_TRUE does not stop the test, and an ASSERT could not be used in a function that returns a
// value. After a failed parse the caller's checks therefore still run, on whatever `o` holds, and
// the parser's own message is printed with this failure.
Options parsed(const std::vector<std::string>& args) {
    Options o;
    std::string error;
    EXPECT_TRUE(parseOptions(args, o, error)) << error;
    return o;
}

TEST(HubOptions, DefaultsAndEveryOption) {
    Options d = parsed({});
    EXPECT_EQ(d.width, 1080);
    EXPECT_EQ(d.height, 1920);
    EXPECT_TRUE(d.assets.empty() && d.writable.empty() && d.script.empty());
    EXPECT_FALSE(d.headless || d.noRender || d.help || d.loseContext || d.checkFrames);

    // Values come both as the next word and after "=". Only the first "=" of a word splits the
    // option from its value, and only the first one in that value splits the property:
    // "--java-prop=clipboard=a=b" gives the name "clipboard" and the value "a=b".
    Options o = parsed({"--window",
                        "1536x2048",
                        "--assets",
                        "a/",
                        "--writable=/tmp/w",
                        "--script",
                        "s.txt",
                        "--headless",
                        "--no-render",
                        "--log",
                        "hub.log",
                        "--java-log",
                        "calls.jsonl",
                        "--java-prop",
                        "androidVersion=23",
                        "--java-prop=clipboard=a=b",
                        "--java-prop",
                        "empty=",
                        "--java-classpath",
                        "/x.jar:/y.jar",
                        "--record=session.txt",
                        "--lose-context",
                        "--check-frames",
                        "--help"});
    EXPECT_EQ(o.width, 1536);
    EXPECT_EQ(o.height, 2048);
    EXPECT_EQ(o.assets, "a/");
    EXPECT_EQ(o.writable, "/tmp/w");
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.record, "session.txt");
    EXPECT_TRUE(o.headless && o.noRender && o.help && o.loseContext && o.checkFrames);
    EXPECT_EQ(o.logFile, "hub.log");
    EXPECT_EQ(o.javaLog, "calls.jsonl");
    // A vector compares in order, so the properties must stay in command-line order. An empty
    // value is accepted ("empty="), while the table of bad command lines shows an empty name
    // ("=5") refused.
    const std::vector<std::pair<std::string, std::string>> props = {
        {"androidVersion", "23"}, {"clipboard", "a=b"}, {"empty", ""}};
    EXPECT_EQ(o.javaProps, props);
    EXPECT_EQ(o.javaClasspath, "/x.jar:/y.jar");

    // The last of a repeated option wins.
    EXPECT_EQ(parsed({"--window", "10x20", "--window=30X40"}).width, 30);
}

// Each row is parsed on its own and its message compared whole, so a change of wording in the
// parser has to be made here too.
TEST(HubOptions, BadCommandLinesSayWhy) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Some rows turn on one detail. "--java" begins three names, so all three are listed. After
    // "--" even "--window" is an operand, and the first operand is the one reported. In "-hx" the
    // h is a valid option, so only x is named. "0x100" is width 0 by height 100, below the minimum
    // of 1, not a hexadecimal number.
    const Case cases[] = {
        {{"--bogus"}, "unrecognized option '--bogus'"},
        {{"--bogus=1"}, "unrecognized option '--bogus=1'"},
        {{"--java", "x"},
         "option '--java' is ambiguous; possibilities: '--java-log' '--java-prop' '--java-classpath'"},
        {{"script.txt"}, "extra operand 'script.txt'"},
        {{"--headless", "--", "--window", "1x1"}, "extra operand '--window'"},
        {{"--script"}, "option '--script' requires an argument"},
        {{"--record"}, "option '--record' requires an argument"},
        {{"--log="}, "option '--log' requires a non-empty argument"},
        {{"--assets", ""}, "option '--assets' requires a non-empty argument"},
        {{"--headless=yes"}, "option '--headless' doesn't allow an argument"},
        {{"-x"}, "invalid option -- 'x'"},
        {{"-hx"}, "invalid option -- 'x'"},
        {{"--window", "1080"}, "--window wants WIDTHxHEIGHT in pixels (1 to 16384 each), not '1080'"},
        {{"--window", "0x100"}, "--window wants WIDTHxHEIGHT in pixels (1 to 16384 each), not '0x100'"},
        {{"--window", "-5x100"}, "--window wants WIDTHxHEIGHT in pixels (1 to 16384 each), not '-5x100'"},
        {{"--window", "100x99999"},
         "--window wants WIDTHxHEIGHT in pixels (1 to 16384 each), not '100x99999'"},
        {{"--window", "1e3x100"}, "--window wants WIDTHxHEIGHT in pixels (1 to 16384 each), not '1e3x100'"},
        {{"--java-prop", "novalue"}, "--java-prop wants NAME=VALUE, not 'novalue'"},
        {{"--java-prop", "=5"}, "--java-prop wants NAME=VALUE, not '=5'"},
        {{"--java-prop", "a b=5"}, "--java-prop wants NAME=VALUE, not 'a b=5'"},
    };
    for (const Case& c : cases) {
        // Names the row in a failure by its first argument, so a row needs at least one: front()
        // of an empty vector is undefined.
        SCOPED_TRACE(c.args.front());
        Options o;
        // 7 is neither the default 1080 nor a width that a row asks for, so both a reset to the
        // defaults and a half-applied parse would show.
        o.width = 7;
        std::string error;
        EXPECT_FALSE(parseOptions(c.args, o, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(o.width, 7) << "a failed parse leaves the options alone";
    }
}

TEST(HubOptions, ShortHelpAndVersion) {
    EXPECT_TRUE(parsed({"-h"}).help);
    EXPECT_TRUE(parsed({"--version"}).version);
    EXPECT_FALSE(parsed({}).version);
    // The one version of the project, as CMake's project() gives it: x.y.z.
    const std::string v = desktop::versionText();
    // Two dots are what x.y.z has. The number itself is not fixed here, so a new version needs no
    // change to the test.
    EXPECT_EQ(std::count(v.begin(), v.end(), '.'), 2) << v;
    EXPECT_NE(v.find_first_of("0123456789"), std::string::npos) << v;

    Options o;
    std::string error;
    EXPECT_FALSE(parseOptions({"--version=1"}, o, error));
    EXPECT_EQ(error, "option '--version' doesn't allow an argument");
}

// The usual conventions: "--" ends the options, a unique abbreviation names
// its option, a value may look like an option.
TEST(HubOptions, DoubleDashAbbreviationsAndValuesThatLookLikeOptions) {
    EXPECT_TRUE(parsed({"--headless", "--"}).headless);
    EXPECT_EQ(parsed({"--"}).width, 1080);
    // "--win", "--no-r" and "--java-l" each fit one option only, and an abbreviation can carry
    // "=value" too. "--script" takes the next word whatever it looks like, so "--headless" becomes
    // the script's name and the flag stays off.
    const Options o = parsed({"--win", "10x20", "--no-r", "--java-l=calls", "--script", "--headless"});
    EXPECT_EQ(o.width, 10);
    EXPECT_TRUE(o.noRender);
    EXPECT_EQ(o.javaLog, "calls");
    EXPECT_EQ(o.script, "--headless");
    EXPECT_FALSE(o.headless);
    // A parse after a failed one starts afresh.
    Options bad;
    std::string error;
    // "--headless" is read before the bad word. The later parses fill Options of their own, so a
    // headless flag there could only come from state kept inside the parser between calls.
    EXPECT_FALSE(parseOptions({"--headless", "--bogus", "--no-render"}, bad, error));
    EXPECT_TRUE(parsed({"--no-render"}).noRender);
    EXPECT_FALSE(parsed({"--no-render"}).headless);
}

TEST(CheckOptions, AssetsHelpAndUsageErrors) {
    desktop::CheckOptions o;
    std::string error;
    ASSERT_TRUE(desktop::parseCheckOptions({"--assets=pack"}, o, error)) << error;
    EXPECT_EQ(o.assets, "pack");
    // The same `o` still holds "pack" from the parse before. The empty assets below show that a
    // successful parse replaces the earlier options instead of adding to them.
    ASSERT_TRUE(desktop::parseCheckOptions({"-h"}, o, error)) << error;
    EXPECT_TRUE(o.help);
    EXPECT_EQ(o.assets, "");
    const std::pair<std::vector<std::string>, std::string> bad[] = {
        {{"--window", "1x1"}, "unrecognized option '--window'"},
        {{"pack"}, "extra operand 'pack'"},
        {{"--assets"}, "option '--assets' requires an argument"},
    };
    for (const auto& c : bad) {
        EXPECT_FALSE(desktop::parseCheckOptions(c.first, o, error));
        EXPECT_EQ(error, c.second);
    }
}

TEST(HubOptions, RelativeFoldersAreTheCurrentFoldersOnes) {
    char cwd[PATH_MAX];
    // Fatal, because `cwd` has no usable contents if getcwd fails and the expected paths are built
    // from it.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    Options o = parsed({"--assets", "pack", "--writable", "data/w", "--log", "hub.log"});
    desktop::resolveAgainstCurrentFolder(o);
    EXPECT_EQ(o.assets, std::string(cwd) + "/pack");
    EXPECT_EQ(o.writable, std::string(cwd) + "/data/w");
    EXPECT_EQ(o.logFile, "hub.log");  // opened as given, from the current folder anyway

    Options absolute = parsed({"--assets", "/a", "--writable", "/w"});
    desktop::resolveAgainstCurrentFolder(absolute);
    EXPECT_EQ(absolute.assets, "/a");
    EXPECT_EQ(absolute.writable, "/w");
    // A folder that was not given stays empty instead of becoming the current folder, so it can
    // still be told from one that was.
    Options none = parsed({});
    desktop::resolveAgainstCurrentFolder(none);
    EXPECT_TRUE(none.assets.empty() && none.writable.empty());
}

TEST(HubOptions, EveryClassPathEntryMustExist) {
    TempDir dir;
    dir.writeText("a.jar", "x");
    dir.writeText("lib/b.jar", "x");
    const std::string a = dir.file("a.jar"), lib = dir.file("lib");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {a, ""},
        {a + ":" + lib, ""},
        {a + "::" + lib + "/*", ""},  // empty entries are skipped; dir/* names dir
        {dir.file("missing.jar"), dir.file("missing.jar")},
        {a + ":" + dir.file("gone.jar") + ":" + lib, dir.file("gone.jar")},
        {dir.file("nolib") + "/*", dir.file("nolib") + "/*"},
    };
    for (const auto& c : cases) EXPECT_EQ(desktop::missingClassPathEntry(c.first), c.second) << c.first;
}

}  // namespace
