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
