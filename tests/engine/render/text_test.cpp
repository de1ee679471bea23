// Text drawn by the GLES2 renderer: other scripts through the font chain,
// and labels far taller or wider than a GL texture, drawn tile by tile.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "RenderFixture.h"
#include "engine/Label.h"
#include "engine/ScrollView.h"
#include "support/InkPieces.h"
#include "support/TestFonts.h"

using namespace engine;
using namespace rendertest;

namespace {

const std::string kFont = std::string(STORYHUB_SOURCE_DIR) + "/assets/fonts/Roboto-Light.ttf";

class RenderTextTest : public RenderFixture {
protected:
    // A white label with its bottom-left corner at (x, y).
    Label* text(const std::string& s, float size, float x, float y) {
        Label* l = Label::createWithTTF(s, kFont, size);
        EXPECT_NE(l, nullptr);
        l->setAnchorPoint(Vec2(0, 0));
        l->setPosition(x, y);
        scene()->addChild(l);
        return l;
    }
    bool inkAt(int col, int row) const {
        const uint8_t* p = &frame()[(size_t(row) * size_t(width_) + size_t(col)) * 4];
        return p[0] > 96;
    }
    // Pieces of ink in the frame (see InkPieces.h).
    int pieces() const {
        std::vector<uint8_t> inked(size_t(width_) * size_t(height_));
        for (int row = 0; row < height_; ++row)
            for (int col = 0; col < width_; ++col)
                inked[size_t(row) * size_t(width_) + size_t(col)] = inkAt(col, row);
        return inkPieces(inked, width_, height_);
    }
    // Frame columns with ink among the rows of the design band [y0, y1).
    std::pair<int, int> inkColumns(float y0, float y1) const {
        int lo = width_, hi = -1;
        for (int row = int(float(height_) - y1); row < int(float(height_) - y0); ++row)
            for (int col = 0; col < width_; ++col)
                if (inkAt(col, row)) lo = std::min(lo, col), hi = std::max(hi, col);
        return {lo, hi};
    }
    // A renderer of the test's own, so that its figures count only the
    // test's labels (the suite's renderer keeps short labels' tiles a while).
    class OwnRenderer {
    public:
        explicit OwnRenderer(RenderTextTest& t) : t_(t) {
            r_.setViewportSize(kFrameW, kFrameH);
            t_.director()->setRenderer(&r_);
        }
        ~OwnRenderer() { t_.director()->setRenderer(&t_.renderer()); }
        const GLRenderer::FrameStats& stats() const { return r_.getLastFrameStats(); }

    private:
        RenderTextTest& t_;
        GLRenderer r_;
    };
    static int maxTextureSize() {
        GLint n = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &n);
        return n;
    }
};

const char* kBeh = "\xd8\xa8";
const char* kZwnj = "\xe2\x80\x8c";

TEST_F(RenderTextTest, AnArabicWordIsDrawnWithItsLettersJoined) {
    TestFontsFolder fonts({kNotoArabic});
    const std::string joined = std::string(kBeh) + kBeh + kBeh + kBeh;
    Label* word = text(joined, 22, 2, 30);
    draw();
    const Rect box = word->getWorldBoundingBox();
    EXPECT_GT(inkInside(box), 60);
    EXPECT_EQ(inkOutside(box, 0.5f), 0);
    const int joinedPieces = pieces();

    word->setString(std::string(kBeh) + kZwnj + kBeh + kZwnj + kBeh + kZwnj + kBeh);
    draw();
    // Apart, every letter is a stroke of its own: three more pieces.
    EXPECT_GE(pieces(), joinedPieces + 3);
    EXPECT_GT(word->getWorldBoundingBox().size.width, box.size.width);
    EXPECT_EQ(inkOutside(word->getWorldBoundingBox(), 0.5f), 0);
}

TEST_F(RenderTextTest, ACjkNameHasInkInsideEveryIdeographsBox) {
    TestFontsFolder fonts({kNotoCjk});
    // Four ideographs of one em each.
    Label* name = text("\xe6\x98\x9f\xe8\x90\xbd\xe4\xb9\x8b\xe5\xae\xbf", 20, 10, 40);
    draw();
    const Rect box = name->getWorldBoundingBox();
    EXPECT_NEAR(box.size.width, 80.f, 0.5f);
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(inkInside(Rect(10.f + 20.f * float(i), 40.f, 20.f, box.size.height)), 40)
            << "ideograph " << i;
    EXPECT_EQ(inkOutside(box, 0.5f), 0);
}

TEST_F(RenderTextTest, AnEmojiIsDrawn) {
    TestFontsFolder fonts({kNotoEmoji});
    Label* fox = text("\xf0\x9f\xa6\x8a", 30, 30, 30);
    draw();
    const Rect box = fox->getWorldBoundingBox();
    EXPECT_GT(inkInside(box), 300);
    EXPECT_EQ(inkOutside(box, 0.5f), 0);
}

TEST_F(RenderTextTest, ARightToLeftWordReadsFromTheRight) {
    TestFontsFolder fonts({kNotoHebrew});
    // Lamed, then alef: lamed, the one rising above the others, is read
    // first and so drawn on the right.
    Label* word = text("\xd7\x9c\xd7\x90", 40, 20, 20);
    draw();
    const Rect box = word->getWorldBoundingBox();
    const auto all = inkColumns(box.getMinY(), box.getMaxY());
    ASSERT_LT(all.first, all.second);
    int topRow = height_;
    for (int row = 0; row < height_ && topRow == height_; ++row)
        for (int col = 0; col < width_; ++col)
            if (inkAt(col, row)) topRow = row;
    const auto tall = inkColumns(float(height_ - topRow - 3), float(height_ - topRow));
    EXPECT_GT(tall.first, (all.first + all.second) / 2);
}

// A label of `lines` lines of 10 points, every third one inked ("MMMM"), the
// others empty: a line drawn at another line's place shows.
Label* stripes(int lines) {
    std::string s;
    for (int i = 0; i < lines; ++i) s += (i % 3 == 0 ? "MMMM\n" : "\n");
    Label* l = Label::createWithTTF(s, kFont, 8);
    l->setLineHeight(10);
    l->setAnchorPoint(Vec2(0, 0));
    return l;
}

TEST_F(RenderTextTest, ALabelTallerThanATextureDrawsTheLinesInItsScrollView) {
    OwnRenderer own(*this);
    const int lines = maxTextureSize() / 10 + 500;
    Label* label = stripes(lines);
    const float height = label->getContentSize().height;
    ASSERT_GT(height, float(maxTextureSize()));
    ScrollView* view = ScrollView::create(Size(100, 100), label);
    scene()->addChild(view);
    // Rows `first` to first + 100 of the label in view: the line drawn at the
    // top of the view is line first / 10.
    auto show = [&](int first) {
        view->setContentOffset(Vec2(0, float(first) + 100.f - height));
        draw();
        for (int line = first / 10; line < first / 10 + 10; ++line) {
            const float middle = 100.f - (float(line * 10 + 5 - first));
            const bool inked = inkInside(Rect(0, middle - 1.f, 30, 2)) > 0;
            EXPECT_EQ(inked, line % 3 == 0) << "line " << line << " with row " << first << " at the top";
        }
        EXPECT_LE(own.stats().textTiles, 2u);
    };
    // Across the seam of two tiles (rows 1024), in the middle, at the end.
    show(1000);
    const size_t bytes = own.stats().textTileBytes;
    EXPECT_LE(bytes, 2u * 2u * 1026u * size_t(label->getContentSize().width + 1));
    show(int(height) / 2 + 3);
    show(int(height) - 100);
    // The tiles left behind are gone: what is held is what is in view.
    EXPECT_EQ(own.stats().textTiles, 1u);
}

TEST_F(RenderTextTest, ALabelWiderThanATextureDrawsAcrossItsColumns) {
    OwnRenderer own(*this);
    Label* wide = text(std::string(size_t(maxTextureSize() / 3), 'M'), 8, 0, 40);
    const float width = wide->getContentSize().width;
    ASSERT_GT(width, float(maxTextureSize()));
    // The first seam between two columns (maxTextureSize - 2 texels) at x = 50.
    wide->setPosition(50.f - float(maxTextureSize() - 2), 40);
    draw();
    const int left = inkInside(Rect(40, 40, 10, 10)), right = inkInside(Rect(50, 40, 10, 10));
    EXPECT_GT(left, 20);
    EXPECT_GT(right, 20);
    EXPECT_NEAR(double(left), double(right), 0.3 * double(left));
    EXPECT_EQ(own.stats().textTiles, 2u);
}

}  // namespace
