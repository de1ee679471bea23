// Label: text in other scripts through the font chain: fallback fonts from a
// fonts folder and from fontconfig, Arabic joining, right-to-left order, CJK
// breaking, emoji, and the pack's Latin measured as FreeType measures it.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "engine/FileUtils.h"
#include "engine/FontFallback.h"
#include "engine/Label.h"
#include "engine/LogCapture.h"
#include "engine/Ref.h"
#include "support/InkPieces.h"
#include "support/TempDir.h"
#include "support/TestFonts.h"

using namespace engine;

namespace {

const std::string kRoboto = std::string(STORYHUB_ASSETS_DIR) + "/fonts/Roboto-Light.ttf";

// A label's whole picture and what its ink looks like.
struct Ink {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    explicit Ink(Label* l) { px = l->getBitmap(w, h); }
    bool at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)] > 96; }
    int count(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x) n += at(x, y);
        return n;
    }
    int total() const { return count(0, 0, w, h); }
    // Leftmost and rightmost inked columns of the rows [y0, y1).
    std::pair<int, int> columns(int y0, int y1) const {
        int lo = w, hi = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < w; ++x)
                if (at(x, y)) lo = std::min(lo, x), hi = std::max(hi, x);
        return {lo, hi};
    }
    // Top row with any ink.
    int topRow() const {
        for (int y = 0; y < h; ++y)
            if (count(0, y, w, y + 1)) return y;
        return h;
    }
    // Pieces of ink (joined letters are one).
    int pieces() const {
        std::vector<uint8_t> inked(px.size());
        for (size_t i = 0; i < px.size(); ++i) inked[i] = px[i] > 96;
        return inkPieces(inked, w, h);
    }
};

std::string repeat(const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

class LabelScriptsTest : public ::testing::Test {
protected:
    void TearDown() override { PoolManager::drain(); }
    static Label* make(const std::string& text, float size = 40, float maxWidth = 0) {
        Label* l = Label::createWithTTF(text, kRoboto, size, maxWidth);
        EXPECT_NE(l, nullptr);
        return l;
    }
};

const char* kBeh4 = "\xd8\xa8\xd8\xa8\xd8\xa8\xd8\xa8";  // four Arabic beh
const char* kBeh = "\xd8\xa8";
const char* kZwnj = "\xe2\x80\x8c";
const char* kLamedAlef = "\xd7\x9c\xd7\x90";  // Hebrew lamed, alef: lamed rises above the line

TEST_F(LabelScriptsTest, ArabicLettersJoinIntoOneWord) {
    TestFontsFolder fonts({kNotoArabic});
    Label* joined = make(kBeh4);
    Label* one = make(kBeh);
    const std::string apart = std::string(kBeh) + kZwnj + kBeh + kZwnj + kBeh + kZwnj + kBeh;
    Label* isolated = make(apart);
    ASSERT_GT(one->getContentSize().width, 5.f) << "the Arabic font was not used";
    // Joined letters take their narrow connected forms.
    EXPECT_LT(joined->getContentSize().width, 0.8f * 4 * one->getContentSize().width);
    EXPECT_LT(joined->getContentSize().width, 0.8f * isolated->getContentSize().width);
    // Joined, the three joins make one stroke of four letters: three pieces
    // of ink fewer than the letters apart (each with its dot).
    const Ink word(joined), letters(isolated);
    EXPECT_GE(letters.pieces(), 8);
    EXPECT_LE(word.pieces(), letters.pieces() - 3);
}

TEST_F(LabelScriptsTest, RightToLeftTextReadsFromTheRight) {
    TestFontsFolder fonts({kNotoHebrew});
    // The first letter read, lamed, is the tall one: it must be on the right.
    const Ink word(make(kLamedAlef));
    ASSERT_GT(word.total(), 50);
    const int top = word.topRow();
    const auto tall = word.columns(top, top + 4);
    const auto all = word.columns(0, word.h);
    EXPECT_GT(tall.first, (all.first + all.second) / 2) << "lamed is drawn on the left";

    // Beside Latin text (no ascenders in "ac"), in a left-to-right
    // paragraph and in a right-to-left one (its first letter Hebrew), the
    // word is drawn rightmost and as it is alone; the Latin on the left.
    const int lamedFromRight = all.second - tall.first;
    for (const std::string& text : {std::string("ac ") + kLamedAlef, std::string(kLamedAlef) + " ac"}) {
        SCOPED_TRACE(text);
        const Ink line(make(text));
        const int t = line.topRow();
        const auto lineTall = line.columns(t, t + 4);
        const auto lineAll = line.columns(0, line.h);
        EXPECT_NEAR(lineAll.second - lineTall.first, lamedFromRight, 1);
        EXPECT_LT(lineAll.first, line.w / 4);
    }
}

TEST_F(LabelScriptsTest, CjkBreaksBetweenIdeographsAndDrawsEachOne) {
    TestFontsFolder fonts({kNotoCjk});
    // Six ideographs, one em each; a line of 2.5 em holds two.
    const std::string name = "\xe6\x98\x9f\xe8\x90\xbd\xe4\xb9\x8b\xe5\xae\xbf\xe6\x95\x85\xe4\xba\x8b";
    Label* l = make(name, 20, 50);
    ASSERT_EQ(l->getLines().size(), 3u);
    for (const std::string& line : l->getLines()) EXPECT_EQ(line.size(), 6u) << line;  // two ideographs
    EXPECT_LE(l->getContentSize().width, 50.f);
    const Ink ink(l);
    const int lh = int(l->getLineHeight());
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col)
            EXPECT_GT(ink.count(col * 20, row * lh, col * 20 + 20, row * lh + lh), 15)
                << "no ink in the box of ideograph " << col << " of line " << row;
}

TEST_F(LabelScriptsTest, EmojiAreDrawnFromAColourFontAsCoverage) {
    TestFontsFolder fonts({kNotoEmoji});
    Label* l = make("\xf0\x9f\xa6\x8a", 40);  // fox face: only colour fonts have it
    EXPECT_GT(l->getContentSize().width, 30.f);
    EXPECT_LT(l->getContentSize().width, 70.f);
    const Ink ink(l);
    // The picture keeps its features: more than a blot, less than a block.
    EXPECT_GT(ink.total(), 200);
    EXPECT_LT(ink.total(), ink.w * ink.h * 9 / 10);
    // Its ink is inside the label's box, on its line.
    EXPECT_LT(ink.topRow(), ink.h / 2);
}

TEST_F(LabelScriptsTest, FlagsAndNoncharactersBreakWithoutCuttingAFlag) {
    // Regional indicators and U+FFFF once made the line breaker abort or stop.
    TestFontsFolder fonts({kNotoEmoji});
    const std::string flag = "\xf0\x9f\x87\xaf\xf0\x9f\x87\xb5";  // two regional indicators: one flag
    Label* flags = make(repeat(flag, 9), 20, 60);
    ASSERT_GT(flags->getLines().size(), 1u);
    for (const std::string& line : flags->getLines())
        EXPECT_EQ(line.size() % flag.size(), 0u) << "a flag cut in two";
    EXPECT_LE(flags->getContentSize().width, 60.f);
    Label* odd = make("a\xef\xbf\xbf b \xef\xbf\xbf", 20, 15);
    std::string all;
    for (const std::string& line : odd->getLines()) all += line;
    EXPECT_GE(odd->getLines().size(), 2u);
    EXPECT_EQ(all,
              "a\xef\xbf\xbf"
              "b\xef\xbf\xbf");
}

TEST_F(LabelScriptsTest, CharactersNoFontHasAreNamedAndTakeNoRoom) {
    LogCapture logs;
    TestFontsFolder fonts({kNotoArabic});
    const std::string text = std::string("Jade ") + kBeh +
                             " \xe4\xb8\xad\xe6\x96\x87 \xee\x80\x80\xe4\xb8\xad" + kZwnj +
                             "\xef\xb8\x8f";  // Latin, Arabic, two ideographs, U+E000, joiner, VS16
    EXPECT_EQ(FontFallback::missingCharacters(text, kRoboto), std::u32string(U"\u4e2d\u6587\ue000"));
    EXPECT_EQ(FontFallback::missingCharacters("Jade Palace", kRoboto), std::u32string());
    Label* l = make("ab\xe4\xb8\xad\xe6\x96\x87");
    EXPECT_FLOAT_EQ(l->getContentSize().width, make("ab")->getContentSize().width);
    // Said once, whatever the number of labels and characters.
    make("\xe5\xad\x97\xe5\xad\x97");
    EXPECT_EQ(logs.countContaining("FONT: no font can draw"), 1u);

    // The next folder has them.
    TestFontsFolder more({kNotoArabic, kNotoCjk});
    EXPECT_EQ(FontFallback::missingCharacters(text, kRoboto), std::u32string(U"\ue000"));
}

TEST_F(LabelScriptsTest, AFolderThatCannotBeReadGivesOneLineAndLatinStillDraws) {
    LogCapture logs;
    FontFallback::setSystemFontsFolder("/nonexistent/fonts");
    EXPECT_EQ(FontFallback::missingCharacters("\xe4\xb8\xad\xd8\xa8", kRoboto),
              std::u32string(U"\u4e2d\u0628"));
    Label* l = make("Moonlit \xe4\xb8\xad");
    FontFallback::setSystemFontsFolder("");
    EXPECT_EQ(l->getLines(), std::vector<std::string>{"Moonlit \xe4\xb8\xad"});
    EXPECT_GT(l->getContentSize().width, 100.f);
    EXPECT_EQ(logs.countContaining("FONT: the system fonts folder /nonexistent/fonts cannot be read"), 1u);
}

TEST_F(LabelScriptsTest, TheDesktopFindsFontsForEveryScriptThroughFontconfig) {
    ASSERT_EQ(FontFallback::getSystemFontsFolder(), "");
    const std::string text = std::string("\xe6\x98\x9f\xe8\x90\xbd \xe3\x81\xae\xe5\xae\xbf ") + kBeh4 + " " +
                             kLamedAlef + " \xf0\x9f\x98\x80 \xf0\x9f\xa6\x8a";
    EXPECT_EQ(FontFallback::missingCharacters(text, kRoboto), std::u32string());
    EXPECT_GT(Ink(make(text)).total(), 400);
}

TEST_F(LabelScriptsTest, TextOfAnyLengthAndScriptStaysInItsBox) {
    TestFontsFolder fonts({kNotoCjk, kNotoArabic, kNotoHebrew, kNotoEmoji});
    const std::string ellipsis = "\xe2\x80\xa6";
    const std::string family = "\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7";
    const std::string latin = repeat("Each summer the village sends a thousand lanterns out to sea. ", 1100);
    struct Case {
        const char* what;
        std::string text;
        float width;
        int maxLines;
        size_t lines;  // 0: more than one, however many
        bool ellipsis;
    };
    const Case cases[] = {
        {"64 KB in three lines", latin, 300, 3, 3, true},
        {"64 KB, every line", latin, 300, 0, 0, false},
        {"ideographs", repeat("\xe6\x98\x9f\xe8\x90\xbd\xe4\xb9\x8b\xe5\xae\xbf", 50), 100, 2, 2, true},
        {"Arabic words", repeat(std::string(kBeh4) + " \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 ", 30), 150,
         2, 2, true},
        {"Hebrew that fits", kLamedAlef, 150, 2, 1, false},
        {"emoji joined by U+200D", repeat(family, 10), 60, 1, 1, true},
        {"a run of accented letters", repeat("e\xcc\x81", 50), 30, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Label* l = make(c.text, 20, c.width);
        l->setMaxLines(c.maxLines);
        const std::vector<std::string>& lines = l->getLines();
        if (c.lines) {
            EXPECT_EQ(lines.size(), c.lines);
        } else {
            EXPECT_GT(lines.size(), 1u);
        }
        EXPECT_LE(l->getContentSize().width, c.width);
        EXPECT_FLOAT_EQ(l->getContentSize().height, float(lines.size()) * l->getLineHeight());
        ASSERT_FALSE(lines.empty());
        const std::string& last = lines.back();
        const bool ends = last.size() >= ellipsis.size() && last.compare(last.size() - 3, 3, ellipsis) == 0;
        EXPECT_EQ(ends, c.ellipsis) << last;
        for (const std::string& line : lines) {
            // A line never starts inside a cluster: not with a combining
            // mark, nor with what U+200D joins to the emoji before it.
            EXPECT_NE(line.rfind("\xcc\x81", 0), 0u) << line;
            EXPECT_NE(line.rfind("\xe2\x80\x8d", 0), 0u) << line;
            const std::string body = ends && &line == &last ? line.substr(0, line.size() - 3) : line;
            EXPECT_EQ(body.find(std::string("\xe2\x80\x8d") + ellipsis), std::string::npos) << line;
        }
        if (std::string(c.what) == "emoji joined by U+200D") {
            const std::string shown = last.substr(0, last.size() - 3);
            EXPECT_FALSE(shown.empty());
            EXPECT_EQ(shown.size() % family.size(), 0u) << "a family cut apart";
        }
        if (l->getContentSize().height < 200) {
            // Ink inside the picture of the lines shown, on the first line.
            const Ink ink(l);
            EXPECT_GT(ink.count(0, 0, ink.w, int(l->getLineHeight())), 10);
        }
    }
}

// FreeType's hinted advances plus the 'kern' table: how labels in the pack's
// fonts have always been measured.
float freetypeWidth(const std::string& fontFile, float size, const std::string& ascii) {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, fontFile.c_str(), 0, &face) != 0) return -1.f;
    FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(size * 64)), 72, 72);
    float w = 0.f;
    FT_UInt prev = 0;
    for (char c : ascii) {
        const FT_UInt g = FT_Get_Char_Index(face, FT_ULong(c));
        FT_Load_Glyph(face, g, FT_LOAD_DEFAULT);
        w += float(face->glyph->advance.x) / 64.f;
        FT_Vector k{0, 0};
        if (prev && FT_HAS_KERNING(face)) FT_Get_Kerning(face, prev, g, FT_KERNING_DEFAULT, &k);
        w += float(k.x) / 64.f;
        prev = g;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return w;
}

TEST_F(LabelScriptsTest, LatinInThePacksFontsMeasuresAsFreeTypeAlone) {
    // Ligatures ("ffi"), kerning pairs ("AV", "To"): shaping would change
    // their widths; the pack's labels must not move.
    const std::string baloney = std::string(STORYHUB_ASSETS_DIR) + "/fonts/BALONEY_.TTF";
    struct Case {
        std::string font;
        float size;
        std::string text;
    };
    const Case cases[] = {
        {kRoboto, 34, "The office fit well, AVATAR To Yes?"},
        {kRoboto, 22, "Ink & Blossom"},
        {baloney, 60, "Morvel"},
        {baloney, 92, "AVA Today"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Label* l = Label::createWithTTF(c.text, c.font, c.size);
        ASSERT_NE(l, nullptr);
        EXPECT_FLOAT_EQ(l->getContentSize().width, freetypeWidth(c.font, c.size, c.text));
    }
}

}  // namespace
