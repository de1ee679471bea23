// Property lists into Value trees, and Value's conversions.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Value.h"
#include "support/TempDir.h"

using engine::FileUtils;
using engine::LogCapture;
using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

// Puts a valid header and root element around the body, so that in the broken cases the fault
// comes from the body alone.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

TEST(PlistTest, ReadsEveryTypeAndNesting) {
    TempDir dir;
    const std::string path = dir.writeText("all.plist", plist(R"(<dict>
  <key>Android</key>
  <dict>
    <key>AppId</key><string>1234</string>
    <key>isDebug</key><string>1</string>
    <key>EmailAddress</key><string>hello@example.org</string>
  </dict>
  <key>text</key><string>  a &amp; b &lt;c&gt; &#x263A; Caf&#233; <![CDATA[<raw>]]>  </string>
  <key>empty</key><string/>
  <key>count</key><integer>-42</integer>
  <key>big</key><integer> 9007199254740993 </integer>
  <key>ratio</key><real>4.5324</real>
  <key>exp</key><real>-1.5e3</real>
  <key>yes</key><true/>
  <key>no</key><false/>
  <key>blob</key><data>
    SGVs
    bG8=
  </data>
  <key>when</key><date>2024-05-01T12:00:00Z</date>
  <key>list</key><array><integer>1</integer><string>two</string><array/><dict/></array>
  <key>count</key><integer>7</integer>
</dict>)"));
    LogCapture log;
    ValueMap m = FileUtils::getInstance()->getValueMapFromFile(path);
    // A well-formed file is read without a message, and that includes the repeated "count" key.
    EXPECT_EQ(log.countContaining("PLIST: "), 0u);
    // There are thirteen top-level keys, but "count" appears twice and fills one entry.
    ASSERT_EQ(m.size(), 12u);
    const ValueMap& android = m["Android"].asValueMap();
    EXPECT_EQ(android.at("AppId").asString(), "1234");
    EXPECT_EQ(android.at("isDebug").asString(), "1");
    // Outer spaces are kept, both kinds of character reference are decoded, and the CDATA text
    // joins the text around it.
    EXPECT_EQ(m["text"].asString(), "  a & b <c> \xE2\x98\xBA Caf\xC3\xA9 <raw>  ");
    // An empty element is a string without text. Equality takes the type into account, so this
    // checks more than asString() would.
    EXPECT_EQ(m["empty"], Value(""));
    EXPECT_EQ(m["count"], Value(7));  // a repeated key: the later entry wins
    // This is 2^53 + 1, which a double cannot hold, so the number must not pass through one on its
    // way. The spaces around it in the file are ignored.
    EXPECT_EQ(m["big"].asInt64(), 9007199254740993LL);
    EXPECT_EQ(m["ratio"], Value(4.5324));
    EXPECT_EQ(m["exp"].asDouble(), -1500.0);
    EXPECT_EQ(m["yes"], Value(true));
    EXPECT_EQ(m["no"], Value(false));
    // The base64 is split over two indented lines; the white space is skipped and the decoded
    // bytes are stored as a string.
    EXPECT_EQ(m["blob"].asString(), "Hello");
    EXPECT_EQ(m["when"].asString(), "2024-05-01T12:00:00Z");
    const ValueVector& list = m["list"].asValueVector();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], Value(1));
    EXPECT_EQ(list[1], Value("two"));
    // Both containers are empty, so the type is what tells an array from a dictionary.
    EXPECT_EQ(list[2].getType(), Value::Type::VECTOR);
    EXPECT_EQ(list[3].getType(), Value::Type::MAP);
}

// The asset root belongs to the shared FileUtils instance, so this test has to put the old one
// back.
TEST(PlistTest, RootArrayAndRelativePaths) {
    TempDir dir;
    dir.writeText("kiv/list.plist", plist("<array><string>a</string><real>2</real></array>"));
    FileUtils* fu = FileUtils::getInstance();
    const std::string oldRoot = fu->getAssetRoot();
    fu->setAssetRoot(dir.path());
    ValueVector v = fu->getValueVectorFromFile("kiv/list.plist");
    // Starts after the good read, so the one line counted below belongs to the read that finds an
    // array where a map is wanted.
    LogCapture log;
    ValueMap wrongRoot = fu->getValueMapFromFile("kiv/list.plist");
    // Restored before the assertions: a failing ASSERT leaves the function at once, and later
    // tests would then look for files in this folder.
    fu->setAssetRoot(oldRoot);
    ASSERT_EQ(v.size(), 2u);
    // A whole-numbered real prints without a fraction, so 2.0 reads "2".
    EXPECT_EQ(v[1].asString(), "2");
    EXPECT_TRUE(wrongRoot.empty());
    EXPECT_EQ(log.countContaining("PLIST: "), 1u);
}

// The contract for a bad file is an empty result and one log line that begins with the path and
// names the fault. Nothing read before the fault is returned.
TEST(PlistTest, BrokenFilesGiveAnEmptyMapAndOneLine) {
    // Well-formed XML nested past the reader's own depth limit.
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "<array>";
    for (int i = 0; i < 300; ++i) deep += "</array>";
    // Far deeper than any stack: the XML reader itself must not recurse.
    std::string deeper;
    for (int i = 0; i < 200000; ++i) deeper += "<array>";
    for (int i = 0; i < 200000; ++i) deeper += "</array>";
    struct Case {
        const char* name;
        std::string content;
        const char* fault;  // part of the log line
    };
    // The header before the <plist> tag is 142 characters long, so the text cut at 150 ends inside
    // that tag. In the last row, half of deeper is 1,500,000 characters: all 200,000 opening tags
    // and 12,500 closing ones. The rest stay open, and that is reported as an XML error, not as
    // depth.
    const std::vector<Case> cases = {
        {"empty", "", "empty"},
        {"not-xml", "hello there", "XML error"},
        {"mismatch", plist("<dict><key>a</key><string>x</dict>"), "XML error"},
        {"truncated", plist("<dict><key>a</key><string>x</string>").substr(0, 150), "XML error"},
        {"key-without-value", plist("<dict><key>a</key></dict>"), "has no value"},
        {"two-keys", plist("<dict><key>a</key><key>b</key><string>x</string></dict>"), "has no value"},
        {"value-without-key", plist("<dict><string>x</string></dict>"), "<key>"},
        {"text-in-dict", plist("<dict>stray<key>a</key><string>x</string></dict>"), "stray"},
        {"unknown-element", plist("<dict><key>a</key><number>1</number></dict>"), "<number>"},
        {"bad-integer", plist("<dict><key>a</key><integer>12a</integer></dict>"), "12a"},
        {"integer-overflow", plist("<dict><key>a</key><integer>99999999999999999999</integer></dict>"),
         "99999999999999999999"},
        {"empty-integer", plist("<dict><key>a</key><integer/></dict>"), "<integer>"},
        {"bad-real", plist("<dict><key>a</key><real>four</real></dict>"), "four"},
        {"bad-base64", plist("<dict><key>a</key><data>SGV@bG8=</data></dict>"), "base64"},
        {"base64-after-padding", plist("<dict><key>a</key><data>SG==bG8=</data></dict>"), "base64"},
        {"true-with-text", plist("<dict><key>a</key><true>yes</true></dict>"), "<true>"},
        {"element-in-string", plist("<dict><key>a</key><string>x<b/></string></dict>"), "<b>"},
        {"two-roots", plist("<dict/><dict/>"), "more than one"},
        {"empty-plist", plist(""), "empty"},
        {"root-array", plist("<array/>"), "not a <dict>"},
        {"too-deep", plist("<dict><key>a</key>" + deep + "</dict>"), "deeper"},
        {"far-too-deep", plist("<dict><key>a</key>" + deeper + "</dict>"), "deeper"},
        {"far-too-deep-unclosed", plist("<dict><key>a</key>" + deeper.substr(0, deeper.size() / 2)),
         "XML error"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.writeText(std::string(c.name) + ".plist", c.content);
        LogCapture log;
        EXPECT_TRUE(FileUtils::getInstance()->getValueMapFromFile(path).empty()) << c.name;
        // Fatal, because the next checks read lines()[0].
        ASSERT_EQ(log.lines().size(), 1u) << c.name;
        // rfind with position 0 can match only at the start, so this is a starts-with test.
        EXPECT_EQ(log.lines()[0].rfind("PLIST: " + path, 0), 0u) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(c.fault), std::string::npos) << c.name << ": " << log.lines()[0];
    }
    LogCapture log;
    // A missing file gets the same treatment from both readers: an empty result and one line per
    // call.
    EXPECT_TRUE(FileUtils::getInstance()->getValueMapFromFile(dir.file("missing.plist")).empty());
    EXPECT_TRUE(FileUtils::getInstance()->getValueVectorFromFile(dir.file("missing.plist")).empty());
    EXPECT_EQ(log.countContaining("no such file"), 2u);
}

// Conversions do not fail: what cannot be converted gives empty text, zero or false.
TEST(ValueTest, ConversionsBetweenTypes) {
    // {value, asString, asInt, asDouble, asBool}
    struct Case {
        Value v;
        std::string s;
        int i;
        double d;
        bool b;
    };
    // Integers beyond the int range clamp, so 5000000000 gives INT_MAX. Fractions are cut towards
    // zero, so -2.9 gives -2. Text is read as far as it is a number, so "12abc" gives 12. The text
    // "true" is true as a bool and yet 0 as a number.
    const std::vector<Case> cases = {
        {Value(), "", 0, 0.0, false},
        {Value(true), "true", 1, 1.0, true},
        {Value(false), "false", 0, 0.0, false},
        {Value(-7), "-7", -7, -7.0, true},
        {Value(5000000000LL), "5000000000", INT_MAX, 5e9, true},
        {Value(4.5), "4.5", 4, 4.5, true},
        {Value(100.0), "100", 100, 100.0, true},
        {Value(0.1), "0.1", 0, 0.1, true},
        {Value(-2.9), "-2.9", -2, -2.9, true},
        {Value(1e20), "1e+20", INT_MAX, 1e20, true},
        {Value("12abc"), "12abc", 12, 12.0, true},
        {Value("4.9"), "4.9", 4, 4.9, true},
        {Value(" 42"), " 42", 42, 42.0, true},
        {Value("abc"), "abc", 0, 0.0, false},
        {Value("0"), "0", 0, 0.0, false},
        {Value("true"), "true", 0, 0.0, true},
        {Value("no"), "no", 0, 0.0, false},
        {Value(ValueVector{Value(1)}), "", 0, 0.0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.v.asString(), c.s);
        EXPECT_EQ(c.v.asInt(), c.i) << c.s;
        EXPECT_DOUBLE_EQ(c.v.asDouble(), c.d) << c.s;
        EXPECT_EQ(c.v.asBool(), c.b) << c.s;
    }
    // Asking for a container from another type gives an empty one, so callers can look things up
    // without checking the type.
    EXPECT_TRUE(Value("x").asValueMap().empty());
    EXPECT_TRUE(Value(3).asValueVector().empty());
    // Equality compares the type as well: an integer 1, a double 1.0 and the text "1" are three
    // different values.
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value("1"), Value(1));
    EXPECT_EQ(Value(ValueMap{{"a", Value(1)}}), Value(ValueMap{{"a", Value(1)}}));
    // This sum needs 17 digits, while 0.1 above prints as "0.1", so a fixed number of digits would
    // fail one of the two.
    EXPECT_EQ(Value(0.1 + 0.2).asString(), "0.30000000000000004");  // shortest text that reads back
}

}  // namespace
