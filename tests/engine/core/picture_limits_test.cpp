// Pictures too large, cut short or damaged: refused from the header, before
// any pixels are allocated; and pixels decoded only when they are needed.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "support/AssetRootTest.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    put32(png, uint32_t(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32(png, uint32_t(crc32(0, png.data() + start, uInt(data.size() + 4))));
}

// A valid black 1-bit grey PNG of any size: its rows deflate to almost
// nothing, so even 16384 x 16384 is a file of a few tens of kilobytes.
std::vector<uint8_t> blankPng(uint32_t w, uint32_t h) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, w);
    put32(ihdr, h);
    ihdr.insert(ihdr.end(), {1, 0, 0, 0, 0});  // 1 bit, grey, deflate, no filter, no interlace
    chunk(png, "IHDR", ihdr);

    const std::vector<uint8_t> row(1 + (w + 7) / 8, 0);  // filter byte + bits
    std::vector<uint8_t> idat(size_t{64} * 1024);
    std::vector<uint8_t> compressed;
    z_stream z;
    std::memset(&z, 0, sizeof z);
    deflateInit(&z, Z_BEST_SPEED);
    for (uint32_t y = 0; y <= h; ++y) {
        z.next_in = const_cast<Bytef*>(row.data());
        z.avail_in = y < h ? uInt(row.size()) : 0;
        const int flush = y < h ? Z_NO_FLUSH : Z_FINISH;
        do {
            z.next_out = idat.data();
            z.avail_out = uInt(idat.size());
            deflate(&z, flush);
            compressed.insert(compressed.end(), idat.data(), idat.data() + (idat.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    chunk(png, "IDAT", compressed);
    chunk(png, "IEND", {});
    return png;
}

// The JPEG's frame header (SOF0) rewritten to claim another size.
std::vector<uint8_t> jpegClaiming(uint16_t w, uint16_t h) {
    std::vector<uint8_t> jpeg = TempDir::encodeJpeg(16, 16, Color3B(9, 9, 9));
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = uint8_t(h >> 8);
            jpeg[i + 6] = uint8_t(h);
            jpeg[i + 7] = uint8_t(w >> 8);
            jpeg[i + 8] = uint8_t(w);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no SOF0 marker in the encoded JPEG";
    return jpeg;
}

class MediaPictureLimitsTest : public AssetRootTest {};

TEST_F(MediaPictureLimitsTest, PictureOverTheSideLimitIsRefusedFromItsHeaderWithOneLine) {
    const std::vector<uint8_t> huge = blankPng(16384, 16384);
    ASSERT_LT(huge.size(), 200u * 1024);
    std::vector<uint8_t> png = TempDir::encodePng(64, 64, Color4B(1, 2, 3, 255));
    std::vector<uint8_t> badCrc = png;
    badCrc[badCrc.size() - 20] ^= 0x55;  // inside the IDAT chunk
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"huge.png", huge, "too large (16384 x 16384"},
        // Header and the first bytes of the pixels only: refused before
        // anything is inflated.
        {"huge-cut.png", std::vector<uint8_t>(huge.begin(), huge.begin() + 322), "too large"},
        {"wide.png", blankPng(4097, 1), "too large (4097 x 1"},
        {"tall.png", blankPng(1, 4097), "too large (1 x 4097"},
        {"huge.jpg", jpegClaiming(20000, 20000), "too large (20000 x 20000"},
        {"wide.jpg", jpegClaiming(4097, 16), "too large (4097 x 16"},
        {"cut.png", std::vector<uint8_t>(png.begin(), png.end() - 30), "truncated"},
        {"crc.png", badCrc, "bad CRC in chunk IDAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        dir_.writeBytes(c.file, c.bytes);
        const size_t decodes = Texture2D::pixelDecodeCount();
        LogCapture logs;
        EXPECT_EQ(cache()->addImage(c.file), nullptr);
        ASSERT_EQ(logs.lines().size(), 1u);
        const std::string& line = logs.lines()[0];
        EXPECT_EQ(line.rfind("TEXTURE: ", 0), 0u) << line;
        EXPECT_NE(line.find(dir_.file(c.file)), std::string::npos) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_EQ(Texture2D::pixelDecodeCount(), decodes);
        EXPECT_EQ(cache()->getTextureForKey(dir_.file(c.file)), nullptr);
    }
}

TEST_F(MediaPictureLimitsTest, PicturesAtTheLimitAreAccepted) {
    dir_.writeBytes("square.png", blankPng(4096, 4096));
    dir_.writeBytes("edge.jpg", jpegClaiming(4096, 16));
    Texture2D* square = cache()->addImage("square.png");
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->getContentSize(), Size(4096, 4096));
    Texture2D* edge = cache()->addImage("edge.jpg");
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->getContentSize(), Size(4096, 16));
}

TEST_F(MediaPictureLimitsTest, FileFarLargerThanAnyPictureIsNotRead) {
    // Sparse: it takes no room on disk, but reading it would take 200 MiB.
    const std::string path = dir_.writeBytes("vast.png", blankPng(8, 8));
    ASSERT_EQ(::truncate(path.c_str(), off_t(200) << 20), 0);
    LogCapture logs;
    EXPECT_EQ(cache()->addImage("vast.png"), nullptr);
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_NE(logs.lines()[0].find(path + ": file too large"), std::string::npos) << logs.lines()[0];
}

TEST_F(MediaPictureLimitsTest, AppCarriesOnAsForAMissingPicture) {
    dir_.writeBytes("kiv/res/common/ui/cover.png", blankPng(16384, 16384));
    dir_.writePng("kiv/res/common/ui/icon.png", 20, 10);
    LogCapture logs;
    EXPECT_EQ(Sprite::create("kiv/res/common/ui/cover.png"), nullptr);
    Sprite* sprite = Sprite::create("kiv/res/common/ui/icon.png");
    ASSERT_NE(sprite, nullptr);
    // Replacing a picture with the refused one keeps the old picture.
    EXPECT_FALSE(sprite->setTexture("kiv/res/common/ui/cover.png"));
    EXPECT_EQ(sprite->getContentSize(), Size(20, 10));
    // Asked for twice, reported once.
    EXPECT_EQ(logs.countContaining("TEXTURE: cannot decode " + dir_.file("kiv/res/common/ui/cover.png")), 1u);
    EXPECT_EQ(logs.lines().size(), 1u);
}

TEST_F(MediaPictureLimitsTest, RefusedFileIsLookedAtAgainOnceItChanges) {
    const std::string path = dir_.writeBytes("cover.png", blankPng(8000, 10));
    {
        LogCapture logs;
        EXPECT_EQ(cache()->addImage("cover.png"), nullptr);
        EXPECT_EQ(cache()->addImage("cover.png"), nullptr);
        EXPECT_EQ(logs.lines().size(), 1u);
    }
    // Replaced in place by a usable picture (same name, other size).
    dir_.writeBytes("cover.png", blankPng(80, 10));
    Texture2D* t = cache()->addImage("cover.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getContentSize(), Size(80, 10));
}

TEST_F(MediaPictureLimitsTest, PixelsAreDecodedOnlyWhenAskedForAndThenOnce) {
    dir_.writePng("a.png", 30, 20, Color4B(10, 20, 30, 128));
    const size_t before = Texture2D::pixelDecodeCount();
    Texture2D* t = cache()->addImage("a.png");
    ASSERT_NE(t, nullptr);
    // The size is known from the header alone.
    EXPECT_EQ(t->getContentSize(), Size(30, 20));
    EXPECT_FALSE(t->hasPixels());
    EXPECT_EQ(Texture2D::pixelDecodeCount(), before);

    // An upload's decode leaves no copy behind.
    std::vector<uint8_t> fresh;
    ASSERT_TRUE(t->decodePixels(fresh));
    EXPECT_EQ(fresh.size(), 30u * 20 * 4);
    EXPECT_FALSE(t->hasPixels());
    EXPECT_EQ(Texture2D::pixelDecodeCount(), before + 1);

    // A reader of the pixels gets them kept.
    ASSERT_EQ(t->getPixels().size(), 30u * 20 * 4);
    EXPECT_EQ(t->getPixels()[3], 128);
    EXPECT_TRUE(t->hasPixels());
    EXPECT_EQ(t->getPixels(), fresh);
    EXPECT_EQ(Texture2D::pixelDecodeCount(), before + 2);
}

TEST_F(MediaPictureLimitsTest, PixelsThatDoNotDecodeAreReportedOnceAndLeaveTheSize) {
    // A well-formed file (every chunk whole, CRCs right) whose compressed
    // pixels are noise: only decoding can tell.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, 40);
    put32(ihdr, 30);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", std::vector<uint8_t>(100, 0xA5));
    chunk(png, "IEND", {});
    dir_.writeBytes("noise.png", png);

    LogCapture logs;
    Texture2D* t = cache()->addImage("noise.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getContentSize(), Size(40, 30));
    EXPECT_TRUE(logs.lines().empty());
    std::vector<uint8_t> px;
    EXPECT_FALSE(t->decodePixels(px));
    EXPECT_TRUE(t->getPixels().empty());
    EXPECT_FALSE(t->decodePixels(px));
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.lines()[0].rfind("TEXTURE: cannot decode " + dir_.file("noise.png") + ": ", 0), 0u)
        << logs.lines()[0];
}

}  // namespace
