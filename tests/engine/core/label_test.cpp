// Label: FreeType measurement, wrapping, alignment and the font fallback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Exercises labels made from a font copied into a temporary asset folder: measuring, wrapping,
// cutting to a line limit, aligning, rasterising and falling back to another font. The fixture
// points the shared FileUtils at that folder before a test and puts the old root back afterwards.
// Tests build labels through make() or the factories, then compare getLines() and
// getContentSize(), often against a second label made as a reference, and read getBitmap() where
// the ink matters. Nothing here releases a label; TearDown drains the pool instead.
class MediaLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old root has to be read before the next line replaces it, or TearDown would have
        // nothing to go back to.
        savedRoot_ = FileUtils::getInstance()->getAssetRoot();
        FileUtils::getInstance()->setAssetRoot(dir_.path());
        // A font of the asset folder, read by a relative path like the app's.
        dir_.writeBytes("fonts/Test.ttf",
                        FileUtils::getInstance()->getDataFromFile(Label::getDefaultFontFile()));
    }
    void TearDown() override {
        // Drained first, while the asset root the labels were made under is still set.
        PoolManager::drain();
        FileUtils::getInstance()->setAssetRoot(savedRoot_);
    }
    // The size is fixed at 28, which is where the bounds on width and line height in the tests
    // come from. A maxWidth of 0 means no wrapping.
    Label* make(const std::string& text, float maxWidth = 0, TextHAlignment h = TextHAlignment::LEFT) {
        Label* l = Label::createWithTTF(text, "fonts/Test.ttf", 28, maxWidth, h);
        EXPECT_NE(l, nullptr);
        return l;
    }
    // Columns of the bitmap rows [row0, row1) that hold any ink.
    static std::pair<int, int> inkColumns(const std::vector<uint8_t>& bm, int w, int row0, int row1) {
        // Start values beyond both ends: rows with no ink return {w, -1}, so first > second tells
        // a caller that nothing was found.
        int lo = w, hi = -1;
        for (int y = row0; y < row1; ++y)
            for (int x = 0; x < w; ++x)
                if (bm[size_t(y) * size_t(w) + size_t(x)] > 0) {
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
        return {lo, hi};
    }

    TempDir dir_;
    // FileUtils is one shared instance, so without this later tests would look for assets in this
    // test's folder.
    std::string savedRoot_;
};

TEST_F(MediaLabelTest, UsesTheNamedFontAndMeasuresOneLine) {
    Label* l = make("Morvel");
    ASSERT_NE(l, nullptr);
    // The font is a copy of the default one, so measurements alone could not show a fallback; the
    // resolved path does.
    EXPECT_EQ(l->getResolvedFontFile(), dir_.file("fonts/Test.ttf"));
    EXPECT_EQ(l->getAnchorPoint(), Vec2(0.5f, 0.5f));
    ASSERT_EQ(l->getLines().size(), 1u);
    // Six letters must come out wider than one em, which is 28 here.
    EXPECT_GT(l->getContentSize().width, 28.f);
    EXPECT_FLOAT_EQ(l->getContentSize().height, l->getLineHeight());
    // The font's own line height is a little more than its size.
    EXPECT_GT(l->getLineHeight(), 28.f);
    // With size 28 the line height must lie between 28 and 42.
    EXPECT_LT(l->getLineHeight(), 28.f * 1.5f);
}

TEST_F(MediaLabelTest, LongerTextIsWiderAndBiggerFontIsLarger) {
    Label* shortL = make("Story");
    Label* longL = make("Story hub of many stories");
    EXPECT_GT(longL->getContentSize().width, shortL->getContentSize().width);
    // Compared exactly, because height depends on the number of lines and not on the text in them.
    EXPECT_EQ(longL->getContentSize().height, shortL->getContentSize().height);

    // 56 is twice the size make() uses, so both dimensions should double. The tolerances leave
    // room for rounding at each size.
    Label* big = Label::createWithTTF("Story", "fonts/Test.ttf", 56);
    EXPECT_NEAR(big->getContentSize().width, 2 * shortL->getContentSize().width, 4.f);
    EXPECT_NEAR(big->getContentSize().height, 2 * shortL->getContentSize().height, 1.f);
}

TEST_F(MediaLabelTest, MaximumWidthWrapsAtSpacesAndKeepsEveryWord) {
    const std::string text = "A quiet town where every house keeps a secret and the river remembers";
    Label* one = make(text);
    Label* wrapped = make(text, 200);
    // Precondition: text that already fitted in 200 would make the wrapping checks below pass
    // without testing anything.
    ASSERT_GT(one->getContentSize().width, 200.f);
    ASSERT_GT(wrapped->getLines().size(), 1u);
    EXPECT_LE(wrapped->getContentSize().width, 200.f);
    EXPECT_FLOAT_EQ(wrapped->getContentSize().height,
                    float(wrapped->getLines().size()) * wrapped->getLineHeight());
    EXPECT_GT(wrapped->getContentSize().height, one->getContentSize().height);
    // Breaks drop the space; nothing else is lost.
    std::string joined;
    // A space goes back between lines but not before the first, where joined is still empty. The
    // text has single spaces only, so the result must equal it exactly.
    for (const auto& line : wrapped->getLines()) joined += (joined.empty() ? "" : " ") + line;
    EXPECT_EQ(joined, text);

    // Setting the width afterwards is the same as creating with it.
    one->setMaxLineWidth(200);
    // A new width has to lay out the existing label again; the one-line result from before must
    // not survive.
    EXPECT_EQ(one->getLines(), wrapped->getLines());
    EXPECT_EQ(one->getContentSize(), wrapped->getContentSize());
}

TEST_F(MediaLabelTest, WordWiderThanTheLineIsBrokenByCharacters) {
    const std::string word = "Supercalifragilisticexpialidocious";
    Label* l = make(word, 120);
    ASSERT_GT(l->getLines().size(), 2u);
    EXPECT_LE(l->getContentSize().width, 120.f);
    // Joined with nothing between the lines, so this also shows that no hyphen is added and no
    // letter dropped at a break.
    EXPECT_EQ(std::accumulate(l->getLines().begin(), l->getLines().end(), std::string()), word);

    // Narrower than one character: one character a line, never an endless loop.
    Label* tiny = make("abc", 1);
    EXPECT_EQ(tiny->getLines(), (std::vector<std::string>{"a", "b", "c"}));
}

// One character but three bytes in UTF-8, so size() is 3 when it is cut off the end of a line.
const std::string kEllipsis = "\xe2\x80\xa6";

// The length is compared first because the sizes are unsigned: with a shorter s the subtraction
// would wrap to a huge position.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(MediaLabelTest, MaxLinesShowsThatManyAndEndsTheLastWithAnEllipsis) {
    const std::string story = "A quiet town where every house keeps a secret and the river remembers";
    struct Case {
        const char* what;
        std::string text;
        float maxWidth;
        int maxLines;
        // Lines shown; "" when only the count and the rules are checked.
        std::vector<std::string> lines;
        // 0 means the limit hides nothing, and the lines are compared with those of a label that
        // has no limit.
        size_t count;
        bool ellipsis;
    };
    // The cases turn on whether visible text is hidden. "one\ntwo\nthree" limited to 2 loses
    // "three" and ends in an ellipsis, while "end\n \n\n" limited to 1 loses only blank lines and
    // gets none.
    const Case cases[] = {
        {"wrapped text cut to two lines", story, 200, 2, {}, 2, true},
        {"fits in the limit: as without one", story, 200, 20, {}, 0, false},
        {"no limit", story, 200, 0, {}, 0, false},
        {"negative is no limit", story, 200, -3, {}, 0, false},
        {"exactly the limit: no ellipsis", "one\ntwo", 0, 2, {"one", "two"}, 2, false},
        {"newlines beyond the limit", "one\ntwo\nthree", 0, 2, {"one", "two" + kEllipsis}, 2, true},
        {"a final newline hides nothing", "end\n", 0, 1, {"end"}, 1, false},
        {"blank lines left out hide nothing", "end\n \n\n", 0, 1, {"end"}, 1, false},
        {"one line of a long word", "Supercalifragilisticexpialidocious", 120, 1, {}, 1, true},
        {"spaces before the cut are not kept",
         "alpha beta\ngamma",
         0,
         1,
         {"alpha beta" + kEllipsis},
         1,
         true},
        {"narrower than the ellipsis: the ellipsis alone", "abc def", 1, 1, {kEllipsis}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Label* l = make(c.text, c.maxWidth);
        // The reference: same text and width but no limit, so its lines show where the text breaks
        // before anything is cut.
        Label* unlimited = make(c.text, c.maxWidth);
        l->setMaxLines(c.maxLines);
        // Negative limits read back as 0, so -3 and 0 are the same setting.
        EXPECT_EQ(l->getMaxLines(), std::max(c.maxLines, 0));
        const std::vector<std::string>& lines = l->getLines();
        if (!c.lines.empty()) {
            EXPECT_EQ(lines, c.lines);
        }
        if (c.count) {
            EXPECT_EQ(lines.size(), c.count);
        } else {
            EXPECT_EQ(lines, unlimited->getLines());
        }
        ASSERT_FALSE(lines.empty());
        // The size is that of the lines shown.
        EXPECT_FLOAT_EQ(l->getContentSize().height, float(lines.size()) * l->getLineHeight());
        // The width 1 case is left out, since the ellipsis alone is wider than that and is still
        // shown.
        if (c.maxWidth > 1) {
            EXPECT_LE(l->getContentSize().width, c.maxWidth);
        }
        EXPECT_EQ(endsWith(lines.back(), kEllipsis), c.ellipsis);
        // Only the last line shown may differ from the unlimited layout; the limit must not move
        // earlier breaks.
        for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i], unlimited->getLines()[i]);
        if (c.ellipsis && c.maxWidth > 1) {
            // The last line is the start of the hidden text's first line, as
            // long as it fits with the ellipsis.
            const std::string head = lines.back().substr(0, lines.back().size() - kEllipsis.size());
            // With a limit of 2 this is the second unlimited line, and what precedes the ellipsis
            // must be a prefix of it.
            const std::string& full = unlimited->getLines()[lines.size() - 1];
            EXPECT_EQ(full.compare(0, head.size(), head), 0) << head << " | " << full;
        }
    }
}

TEST_F(MediaLabelTest, TheEllipsisLineIsMeasuredAsDrawnAndFollowsChanges) {
    Label* l = make("A quiet town where every house keeps a secret and the river remembers", 200);
    // Counted before the limit is set, to check later that lifting it brings back the same number.
    const size_t all = l->getLines().size();
    ASSERT_GT(all, 2u);
    l->setMaxLines(2);
    ASSERT_EQ(l->getLines().size(), 2u);
    // The ellipsised line alone measures what the label says its width is
    // at most, so that it is drawn inside the content box.
    Label* alone = make(l->getLines()[1]);
    // At most, not equal: the content width is that of the widest line shown, which may be the
    // first.
    EXPECT_LE(alone->getContentSize().width, l->getContentSize().width);
    EXPECT_LE(alone->getContentSize().width, 200.f);
    // Ink stays inside the bitmap of the lines shown.
    int w = 0, h = 0;
    const std::vector<uint8_t>& bm = l->getBitmap(w, h);
    // Two lines, not the full count: the bitmap has to shrink with the limit as the content size
    // does.
    EXPECT_EQ(h, int(std::ceil(2 * l->getLineHeight())));
    EXPECT_GT(*std::max_element(bm.begin(), bm.end()), 200);
    // Back to no limit: every line again.
    l->setMaxLines(0);
    EXPECT_EQ(l->getLines().size(), all);
    // The limit stays through setString, and the new text is judged afresh: "short" fits in one
    // line, so no ellipsis is left over.
    l->setMaxLines(1);
    l->setString("short");
    EXPECT_EQ(l->getLines(), (std::vector<std::string>{"short"}));
}

TEST_F(MediaLabelTest, LongWordsBreakWhereAReaderExpects) {
    // A hyphenated word wider than the line breaks after its hyphens, never
    // inside a part that would fit on a line of its own.
    Label* hyphens = make("An extraordinarily-long-hyphenated-word", 260);
    const std::vector<std::string>& lines = hyphens->getLines();
    ASSERT_GT(lines.size(), 1u);
    EXPECT_LE(hyphens->getContentSize().width, 260.f);
    EXPECT_EQ(lines.front(), "An");
    // Skips "An", which ends at a space, and the last line, which ends with the word itself.
    for (size_t i = 1; i + 1 < lines.size(); ++i) EXPECT_TRUE(endsWith(lines[i], "-")) << lines[i];
    // The space after "An" goes with its break, but hyphens stay on their lines, so plain joining
    // gives this string.
    EXPECT_EQ(std::accumulate(lines.begin(), lines.end(), std::string()),
              "Anextraordinarily-long-hyphenated-word");

    // Where the line ends, a hyphenated word may end it with its first part.
    Label* wide = make("the well-known story");
    // Measured to derive the width: one pixel more than "the well-" leaves room for that part but
    // not for "known" after it.
    Label* head = make("the well-");
    Label* two = make("the well-known story", head->getContentSize().width + 1);
    ASSERT_GT(wide->getContentSize().width, head->getContentSize().width + 1);
    ASSERT_GT(two->getLines().size(), 1u);
    EXPECT_EQ(two->getLines()[0], "the well-");
    // Checks the start only, as "story" may or may not fit on the same line.
    EXPECT_EQ(two->getLines()[1].rfind("known", 0), 0u);

    // Slashes are break opportunities too; digits after a hyphen are not cut
    // from it.
    Label* slash = make("either/or", make("either/")->getContentSize().width + 1);
    EXPECT_EQ(slash->getLines(), (std::vector<std::string>{"either/", "or"}));
    // "pages 10-" would fit in this width, yet the break must fall back to the space so that 10-20
    // stays whole.
    Label* number = make("pages 10-20", make("pages 10-")->getContentSize().width + 1);
    EXPECT_EQ(number->getLines(), (std::vector<std::string>{"pages", "10-20"}));
}

TEST_F(MediaLabelTest, LineSeparatorsBreakLikeNewlines) {
    // The bytes e2 80 a8 are U+2028, the line separator; the second break is a carriage return
    // with no line feed.
    Label* l = make("one\xe2\x80\xa8two\rthree");
    EXPECT_EQ(l->getLines(), (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(MediaLabelTest, NewlineForcesLineBreaks) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // A final newline opens an empty last line, and "\r\n" counts as one break, not two. Empty
    // text has no lines at all, which differs from one empty line.
    const Case cases[] = {
        {"first\nsecond", {"first", "second"}},
        {"a\n\nb", {"a", "", "b"}},
        {"end\n", {"end", ""}},
        {"crlf\r\nline", {"crlf", "line"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Label* l = make(c.text);
        EXPECT_EQ(l->getLines(), c.lines);
        // Empty lines take full height: "a\n\nb" is three lines high, and "" is 0.
        EXPECT_FLOAT_EQ(l->getContentSize().height, float(c.lines.size()) * l->getLineHeight());
    }
    EXPECT_EQ(make("")->getContentSize(), Size(0, 0));
}

TEST_F(MediaLabelTest, LineHeightSetsTheDistanceBetweenLines) {
    Label* l = make("one\ntwo\nthree");
    l->setLineHeight(50);
    EXPECT_FLOAT_EQ(l->getLineHeight(), 50.f);
    // Three lines at a distance of 50 each.
    EXPECT_FLOAT_EQ(l->getContentSize().height, 150.f);
    l->setLineHeight(0);  // back to the font's own
    // The font's own line height at size 28 is under 42, so three lines come to less than 126.
    EXPECT_LT(l->getContentSize().height, 150.f);
}

TEST_F(MediaLabelTest, AlignmentMovesLinesButNotTheSize) {
    // Eight letters against one: the short line fills about an eighth of the width, so its three
    // positions fall clearly into different thirds.
    const std::string text = "WWWWWWWW\nW";
    Label* left = make(text, 0, TextHAlignment::LEFT);
    Label* centre = make(text, 0, TextHAlignment::CENTER);
    Label* right = make(text, 0, TextHAlignment::RIGHT);
    EXPECT_EQ(left->getContentSize(), centre->getContentSize());
    EXPECT_EQ(left->getContentSize(), right->getContentSize());

    // The short second line sits at the left edge, the middle, the right edge.
    int w = 0, h = 0;
    // The first row of the second line; inkColumns reads from here down, so the wide first line is
    // left out.
    const int lh = int(left->getLineHeight());
    // w and h are captured by reference and set by getBitmap(). The three labels have equal sizes,
    // so the bounds below can use w whichever label set it last.
    auto ink = [&](Label* label) {
        const std::vector<uint8_t>& bm = label->getBitmap(w, h);
        return inkColumns(bm, w, lh, h);
    };
    auto l = ink(left);
    auto c = ink(centre);
    auto r = ink(right);
    // Guards the next check: with no ink, second would be -1 and pass as being on the left.
    ASSERT_LE(l.first, l.second);
    EXPECT_LT(l.second, w / 3);
    EXPECT_GT(c.first, w / 3);
    EXPECT_LT(c.second, 2 * w / 3);
    EXPECT_GT(r.first, 2 * w / 3);
}

TEST_F(MediaLabelTest, BitmapCoversTheContentSizeAndFollowsChanges) {
    Label* l = make("Hello");
    int w = 0, h = 0;
    const std::vector<uint8_t>& bm = l->getBitmap(w, h);
    EXPECT_EQ(w, int(std::ceil(l->getContentSize().width)));
    EXPECT_EQ(h, int(std::ceil(l->getContentSize().height)));
    ASSERT_EQ(bm.size(), size_t(w) * size_t(h));
    EXPECT_GT(*std::max_element(bm.begin(), bm.end()), 200);
    // A counter to compare against: it must hold still across a repeated getBitmap() and differ
    // after the text changes.
    const uint32_t gen = l->getBitmapGeneration();
    l->getBitmap(w, h);
    EXPECT_EQ(l->getBitmapGeneration(), gen);  // not rebuilt without a change

    const float before = l->getContentSize().width;
    l->setString("Hello, world");
    // Checked before getBitmap() is called again: the size follows setString without waiting for a
    // new picture.
    EXPECT_GT(l->getContentSize().width, before);
    l->getBitmap(w, h);
    EXPECT_NE(l->getBitmapGeneration(), gen);
    EXPECT_EQ(w, int(std::ceil(l->getContentSize().width)));
}

TEST_F(MediaLabelTest, AnyUnicodeAndBrokenUtf8AreSafe) {
    // Accents, a symbol, CJK (no glyph in the test font), an emoji and bytes
    // that are not UTF-8.
    Label* l =
        make("h\xc3\xa9llo \xe2\x9c\x93 \xe6\xbc\xa2\xe5\xad\x97 \xf0\x9f\x98\x80 \xff\xfe\xc3 end", 150);
    ASSERT_NE(l, nullptr);
    EXPECT_GT(l->getContentSize().width, 0.f);
    int w = 0, h = 0;
    // Kept in a variable because getBitmap() sets w and h, which must happen before they are
    // multiplied in the comparison.
    const size_t bytes = l->getBitmap(w, h).size();
    EXPECT_EQ(bytes, size_t(w) * size_t(h));
    // Six bytes for five characters, as the accented letter takes two. The broken bytes further on
    // must not disturb the start.
    EXPECT_EQ(l->getLines().front().substr(0, 6), "h\xc3\xa9llo");
}

TEST_F(MediaLabelTest, MissingFontFallsBackToTheDefaultWithOneLinePerFile) {
    LogCapture logs;
    // The temporary folder holds only Test.ttf, so this name cannot be found there.
    Label* l = Label::createWithTTF("Morvel", "fonts/BALONEY_.TTF", 60);
    ASSERT_NE(l, nullptr);
    // The name asked for is kept as given; only the resolved file shows the fallback.
    EXPECT_EQ(l->getFontFile(), "fonts/BALONEY_.TTF");
    EXPECT_EQ(l->getResolvedFontFile(), Label::getDefaultFontFile());
    EXPECT_GT(l->getContentSize().width, 0.f);
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.lines()[0].rfind("FONT: ", 0), 0u);
    // The message must give the full path that was tried, not just the relative name.
    EXPECT_NE(logs.lines()[0].find(dir_.file("fonts/BALONEY_.TTF")), std::string::npos);

    // The same missing file is not reported again; another one is.
    Label::createWithTTF("again", "fonts/BALONEY_.TTF", 60);
    EXPECT_EQ(logs.countContaining("FONT: "), 1u);
    // This file exists but holds no font data, so it fails at a later point than a missing one. It
    // must end in the same fallback and add its own line, making two.
    dir_.writeText("fonts/broken.ttf", "not a font");
    Label* broken = Label::createWithTTF("x", "fonts/broken.ttf", 20);
    EXPECT_EQ(broken->getResolvedFontFile(), Label::getDefaultFontFile());
    EXPECT_EQ(logs.countContaining("FONT: "), 2u);
}

TEST_F(MediaLabelTest, SystemFontLabelUsesTheDefaultFont) {
    LogCapture logs;
    for (const char* name : {"", "Arial"}) {
        Label* l = Label::createWithSystemFont("Info", name, 40);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->getResolvedFontFile(), Label::getDefaultFontFile());
        EXPECT_GT(l->getContentSize().width, 0.f);
    }
    // Neither an empty nor an unknown system font name counts as a missing file, so nothing is
    // reported.
    EXPECT_EQ(logs.countContaining("FONT: "), 0u);
}

TEST_F(MediaLabelTest, DefaultFontCanBeSetToAnAssetFont) {
    const std::string saved = Label::getDefaultFontFile();
    Label::setDefaultFontFile("fonts/Test.ttf");
    Label* l = Label::createWithSystemFont("Info", "", 40);
    // The default is shared by all labels, so it is put back at once. The label made in between
    // must still report the font it was created with.
    Label::setDefaultFontFile(saved);
    EXPECT_EQ(l->getResolvedFontFile(), dir_.file("fonts/Test.ttf"));
}

TEST_F(MediaLabelTest, ColourKeepsAlphaWhenSetFromThreeComponents) {
    Label* l = make("c");
    l->setTextColor(Color4B(1, 2, 3, 100));
    // Color3B carries no alpha, so the 100 set just before has to survive while the other three
    // components are replaced.
    l->setColor(Color3B(141, 141, 144));
    EXPECT_EQ(l->getTextColor(), Color4B(141, 141, 144, 100));
}

}  // namespace
