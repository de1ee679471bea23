// Texture decoding and the texture cache.
#include <gtest/gtest.h>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Texture.h"
#include "support/AssetRootTest.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Adds nothing to its base, which supplies dir_ and cache(); the class only gives these tests a
// name of their own.
class MediaTextureTest : public AssetRootTest {};

TEST_F(MediaTextureTest, DecodesPngAndJpegAtTheirRealSize) {
    struct Case {
        const char* file;
        bool png;
        int w, h;
    };
    const Case cases[] = {{"a.png", true, 300, 400},
                          {"b.jpg", false, 750, 1334},
                          {"c.png", true, 1, 1},
                          {"d.jpeg", false, 17, 3}};
    for (const Case& c : cases) {
        // Names the file in a failure message, since the cases share the same checks.
        SCOPED_TRACE(c.file);
        if (c.png)
            dir_.writePng(c.file, c.w, c.h, Color4B(10, 20, 30, 128));
        else
            dir_.writeJpeg(c.file, c.w, c.h, Color3B(200, 100, 50));
        Texture2D* t = cache()->addImage(c.file);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getPixelsWide(), c.w);
        EXPECT_EQ(t->getPixelsHigh(), c.h);
        EXPECT_EQ(t->getContentSize(), Size(float(c.w), float(c.h)));
        // Both formats come out with four bytes a pixel, so the 17 x 3 JPEG gives 204 bytes
        // although it has no alpha of its own. ASSERT guards the reads of px below.
        ASSERT_EQ(t->getPixels().size(), size_t(c.w) * size_t(c.h) * 4);
        EXPECT_EQ(t->getPath(), dir_.file(c.file));
        const auto& px = t->getPixels();
        if (c.png) {
            // Straight alpha, exactly as written.
            EXPECT_EQ(px[0], 10);
            // Colours multiplied by the alpha of 128 would come out about half as large, with 10
            // here instead of 20.
            EXPECT_EQ(px[1], 20);
            EXPECT_EQ(px[2], 30);
            EXPECT_EQ(px[3], 128);
        } else {
            // JPEG is lossy, so the colour may be off by a little; the alpha is filled in as fully
            // opaque and must be exact.
            EXPECT_NEAR(px[0], 200, 4);
            EXPECT_NEAR(px[1], 100, 4);
            EXPECT_NEAR(px[2], 50, 4);
            EXPECT_EQ(px[3], 255);
        }
    }
}

TEST_F(MediaTextureTest, DecodesEachFileOncePerFullPath) {
    dir_.writePng("ui/nav.png", 750, 128);
    dir_.writePng("ui/other.png", 10, 10);
    // The count is compared with its value at the start, so the test does not depend on earlier
    // decodes.
    const size_t before = cache()->decodeCount();
    Texture2D* first = cache()->addImage("ui/nav.png");
    ASSERT_NE(first, nullptr);
    // The same file by its absolute path is the same cache entry.
    EXPECT_EQ(cache()->addImage(dir_.file("ui/nav.png")), first);
    EXPECT_EQ(cache()->addImage("ui/nav.png"), first);
    // Three requests under two spellings cost one decode, because both lead to the same full path.
    EXPECT_EQ(cache()->decodeCount(), before + 1);
    EXPECT_EQ(cache()->getTextureForKey(dir_.file("ui/nav.png")), first);

    EXPECT_NE(cache()->addImage("ui/other.png"), first);
    EXPECT_EQ(cache()->decodeCount(), before + 2);
}

TEST_F(MediaTextureTest, CachedTextureSurvivesTheFrameDrain) {
    dir_.writePng("p.png", 4, 4);
    Texture2D* t = cache()->addImage("p.png");
    ASSERT_NE(t, nullptr);
    // Stands in for the end of a frame: a texture held only by the pool would be gone after this.
    PoolManager::drain();
    // Still owned by the cache after the autorelease pool ran.
    EXPECT_EQ(cache()->addImage("p.png"), t);
    EXPECT_EQ(t->getPixelsWide(), 4);
}

TEST_F(MediaTextureTest, MissingOrUndecodablePictureGivesNullAndOneLine) {
    std::vector<uint8_t> png = TempDir::encodePng(20, 20, Color4B(1, 2, 3, 4));
    std::vector<uint8_t> jpeg = TempDir::encodeJpeg(20, 20, Color3B(1, 2, 3));
    dir_.writeText("text.png", "this is not a picture");
    dir_.writeBytes("empty.png", {});
    // Forty bytes keep the 8-byte signature and the 25-byte header chunk of a PNG, so the size can
    // still be read while the pixels are missing.
    dir_.writeBytes("cut.png", std::vector<uint8_t>(png.begin(), png.begin() + 40));
    // Twenty bytes start like a JPEG but end before any picture data.
    dir_.writeBytes("cut.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20));
    // A path that exists but cannot be read as a file.
    dir_.makeDir("folder.png");
    const char* files[] = {"missing.png", "text.png", "empty.png", "cut.png", "cut.jpg", "folder.png"};
    for (const char* f : files) {
        SCOPED_TRACE(f);
        // A new capture for each file, so that exactly one line can be demanded each time.
        LogCapture logs;
        EXPECT_EQ(cache()->addImage(f), nullptr);
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_EQ(logs.lines()[0].rfind("TEXTURE: ", 0), 0u) << logs.lines()[0];
        // The line has to give the full path, not just the name that was asked for.
        EXPECT_NE(logs.lines()[0].find(dir_.file(f)), std::string::npos) << logs.lines()[0];
    }
    // Every call reports again; nothing was cached.
    LogCapture logs;
    EXPECT_EQ(cache()->addImage("missing.png"), nullptr);
    EXPECT_EQ(logs.countContaining("TEXTURE: "), 1u);
    // A file that was found but could not be decoded must not leave an entry under its path
    // either.
    EXPECT_EQ(cache()->getTextureForKey(dir_.file("text.png")), nullptr);
}

TEST_F(MediaTextureTest, PictureThatAppearsLaterIsLoaded) {
    {
        // Takes up the expected message of the first, failing request.
        LogCapture quiet;
        EXPECT_EQ(cache()->addImage("late.png"), nullptr);
    }
    dir_.writePng("late.png", 8, 6);
    // A failed request is not remembered, so the same name works as soon as the file is there.
    Texture2D* t = cache()->addImage("late.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getContentSize(), Size(8, 6));
}

TEST_F(MediaTextureTest, CreateWithPixelsChecksTheBuffer) {
    LogCapture logs;
    // A 2 x 2 picture needs 16 bytes and gets 15, so it is refused rather than read past its end.
    EXPECT_EQ(Texture2D::createWithPixels(std::vector<uint8_t>(15), 2, 2, "short"), nullptr);
    // Here the buffer does match, with no bytes for no pixels, so the zero size itself has to be
    // refused.
    EXPECT_EQ(Texture2D::createWithPixels({}, 0, 0, "empty"), nullptr);
    EXPECT_EQ(logs.countContaining("TEXTURE: "), 2u);
    // 2 x 3 pixels at four bytes each make the 24 bytes required.
    Texture2D* t = Texture2D::createWithPixels(std::vector<uint8_t>(size_t{2} * 3 * 4, 7), 2, 3, "mem");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getContentSize(), Size(2, 3));
}

}  // namespace
