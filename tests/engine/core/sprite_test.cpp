// Sprite: picture size, replacement and missing pictures.
#include <gtest/gtest.h>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "support/AssetRootTest.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Writes two pictures of different size and format before each test, so that swapping one for the
// other shows in the content size.
class MediaSpriteTest : public AssetRootTest {
protected:
    void SetUp() override {
        // The base set-up comes first, before anything is written to dir_.
        AssetRootTest::SetUp();
        dir_.writePng("kiv/res/ui/nav.png", 750, 128);
        dir_.writeJpeg("kiv/res/ui/white.jpg", 64, 96);
    }
};

TEST_F(MediaSpriteTest, ContentSizeIsThePictureSizeBeforeScale) {
    Sprite* s = Sprite::create("kiv/res/ui/nav.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(750, 128));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(s->getDescriptionPicture(), "kiv/res/ui/nav.png");
    // Scaling changes how large the sprite is drawn, while the content size stays that of the
    // picture.
    s->setScale(0.5f);
    EXPECT_EQ(s->getContentSize(), Size(750, 128));

    // An absolute path (a writable-folder override) is taken as it is.
    Sprite* abs = Sprite::create(dir_.file("kiv/res/ui/white.jpg"));
    ASSERT_NE(abs, nullptr);
    EXPECT_EQ(abs->getContentSize(), Size(64, 96));
    EXPECT_EQ(abs->getDescriptionPicture(), dir_.file("kiv/res/ui/white.jpg"));
}

TEST_F(MediaSpriteTest, MissingPictureGivesNullAndExactlyOneLine) {
    LogCapture logs;
    EXPECT_EQ(Sprite::create("kiv/res/ui/nothere.png"), nullptr);
    // Checked with ASSERT because the next lines read the first entry, which an empty log does not
    // have.
    ASSERT_EQ(logs.lines().size(), 1u);
    // rfind with position 0 looks only at the start of the line, so this tests for the prefix.
    EXPECT_EQ(logs.lines()[0].rfind("TEXTURE: ", 0), 0u);
    EXPECT_NE(logs.lines()[0].find("kiv/res/ui/nothere.png"), std::string::npos);

    // Empties the capture so that the null texture is counted on its own.
    logs.clear();
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
    EXPECT_EQ(logs.countContaining("TEXTURE: "), 1u);
}

TEST_F(MediaSpriteTest, ReplacingThePictureChangesTheContentSize) {
    Sprite* s = Sprite::create("kiv/res/ui/nav.png");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->setTexture("kiv/res/ui/white.jpg"));
    EXPECT_EQ(s->getContentSize(), Size(64, 96));
    EXPECT_EQ(s->getDescriptionPicture(), "kiv/res/ui/white.jpg");

    // A picture that cannot be loaded leaves the old one in place.
    LogCapture logs;
    // The new picture has to be loaded before the old one is given up, or a failure would leave
    // the sprite without size or name.
    EXPECT_FALSE(s->setTexture("kiv/res/ui/gone.png"));
    EXPECT_EQ(logs.countContaining("TEXTURE: "), 1u);
    EXPECT_EQ(s->getContentSize(), Size(64, 96));
    EXPECT_EQ(s->getDescriptionPicture(), "kiv/res/ui/white.jpg");

    Texture2D* nav = TextureCache::getInstance()->addImage("kiv/res/ui/nav.png");
    s->setTexture(nav);
    EXPECT_EQ(s->getTexture(), nav);
    EXPECT_EQ(s->getContentSize(), Size(750, 128));
    // Given a texture instead of a name, the sprite describes itself by the texture's full path,
    // not by the relative name used before.
    EXPECT_EQ(s->getDescriptionPicture(), dir_.file("kiv/res/ui/nav.png"));
}

TEST_F(MediaSpriteTest, EmptySpriteHasNoPicture) {
    // No picture asked for is not an error: the sprite exists, whereas a picture that cannot be
    // found gives null.
    Sprite* s = Sprite::create();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(0, 0));
    EXPECT_EQ(s->getTexture(), nullptr);
    EXPECT_EQ(s->getDescriptionPicture(), "");
}

TEST_F(MediaSpriteTest, SpriteKeepsItsTextureWhenTheCacheIsEmptied) {
    Sprite* s = Sprite::create("kiv/res/ui/nav.png");
    ASSERT_NE(s, nullptr);
    // The sprite has no parent, so without this reference the drain below would free it.
    s->retain();
    TextureCache::getInstance()->removeAllTextures();
    // Draining after the cache is emptied also lets go of references still waiting in the pool, so
    // only the sprite can be keeping the texture.
    PoolManager::drain();
    ASSERT_NE(s->getTexture(), nullptr);
    // Four bytes for each pixel, 384000 in all: the picture data is still there, not only the
    // object.
    EXPECT_EQ(s->getTexture()->getPixels().size(), size_t(750) * 128 * 4);
    s->release();
}

}  // namespace
