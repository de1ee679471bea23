// Menus: claiming and swallowing, the selected image while pressed, firing on
// release inside, visibility and enabled rules, and image replacement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Texture.h"
#include "support/EngineTest.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// One item in a menu under holder_, above a listener that counts what gets past. Tests read fired_
// and below_ together: a swallowed tap raises only the first, a missed one only the second.
class MenuTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The asset root belongs to a shared instance, so the old value is kept for TearDown to
        // put back.
        savedRoot_ = FileUtils::getInstance()->getAssetRoot();
        FileUtils::getInstance()->setAssetRoot(dir_.path());
        dir_.writePng("btn.png", 100, 50);
        dir_.writePng("btn_on.png", 100, 50);
        dir_.writePng("wide.png", 300, 80);
        holder_ = Node::create();
        scene()->addChild(holder_, 1);
        item_ = MenuItemImage::create("btn.png", "btn_on.png", [this](Ref* sender) {
            ++fired_;
            sender_ = sender;
        });
        ASSERT_NE(item_, nullptr);
        item_->setPosition(200, 300);  // covers 150..250 x 275..325
        menu_ = Menu::create({item_});
        holder_->addChild(menu_);
        // Below the menu: sees every touch the menu does not swallow.
        auto* l = EventListenerTouchOneByOne::create();
        // Returning false leaves the touch unclaimed, so below_ counts touches that arrive and
        // nothing after them.
        l->onTouchBegan = [this](Touch*, Event*) {
            ++below_;
            return false;
        };
        // Tied to the scene itself, which is drawn beneath holder_, so the menu is offered each
        // touch first.
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene());
    }
    void TearDown() override {
        EngineTest::TearDown();
        // Cached pictures came from this test's temporary folder; emptying the cache keeps them
        // from being served to a later test that uses the same names.
        TextureCache::getInstance()->removeAllTextures();
        FileUtils::getInstance()->setAssetRoot(savedRoot_);
    }
    TempDir dir_;
    std::string savedRoot_;
    // Plain pointers that own nothing: the scene's tree keeps these nodes alive, so they must not
    // be used once holder_ has been removed and freed.
    Node* holder_ = nullptr;
    MenuItemImage* item_ = nullptr;
    Menu* menu_ = nullptr;
    int fired_ = 0;
    int below_ = 0;
    Ref* sender_ = nullptr;
};

TEST_F(MenuTest, ATapOnTheItemFiresOnceWithItAsSenderAndIsSwallowed) {
    tap(item_);
    EXPECT_EQ(fired_, 1);
    EXPECT_EQ(sender_, item_);
    EXPECT_EQ(below_, 0);
    tap(Vec2(100, 300));  // beside the item
    EXPECT_EQ(fired_, 1);
    EXPECT_EQ(below_, 1);
}

TEST_F(MenuTest, ItemEdgesAndTheMenuAtTheOriginUseParentCoordinates) {
    EXPECT_EQ(menu_->getPosition(), Vec2(0, 0));
    EXPECT_EQ(item_->getContentSize(), Size(100, 50));
    // Centred on its position: 200 - 100/2 = 150 and 300 - 50/2 = 275.
    EXPECT_EQ(item_->rect(), Rect(150, 275, 100, 50));
    // Two opposite corners, both of which count as inside; x = 251 below is one unit past the
    // right edge.
    tap(Vec2(150, 275));
    tap(Vec2(250, 325));
    EXPECT_EQ(fired_, 2);
    tap(Vec2(251, 300));
    EXPECT_EQ(fired_, 2);
    // The menu moves its items with it.
    holder_->setPosition(1000, 0);
    // With the holder moved by 1000 the item covers 1150..1250, so this is its centre.
    tap(Vec2(1200, 300));
    EXPECT_EQ(fired_, 3);
}

TEST_F(MenuTest, TheSelectedImageShowsWhilePressed) {
    Sprite* normal = item_->getNormalImage();
    Sprite* selected = item_->getSelectedImage();
    ASSERT_NE(selected, nullptr);
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(selected->isVisible());
    press(centreOf(item_));
    EXPECT_TRUE(item_->isSelected());
    EXPECT_FALSE(normal->isVisible());
    EXPECT_TRUE(selected->isVisible());
    release(centreOf(item_));
    EXPECT_FALSE(item_->isSelected());
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(selected->isVisible());
}

TEST_F(MenuTest, MovingOffUnselectsAndReleasingOutsideFiresNothing) {
    press(Vec2(200, 300));
    move(Vec2(400, 300));
    EXPECT_FALSE(item_->isSelected());
    release(Vec2(400, 300));
    EXPECT_EQ(fired_, 0);
    // Back onto the item before lifting still counts.
    press(Vec2(200, 300));
    // Leaving the item unselects it but does not end the menu's claim, so the same touch can
    // select it again.
    move(Vec2(400, 300));
    move(Vec2(210, 310));
    EXPECT_TRUE(item_->isSelected());
    release(Vec2(210, 310));
    EXPECT_EQ(fired_, 1);
}

TEST_F(MenuTest, HiddenMenusAncestorsOrDisabledItemsDoNotClaim) {
    struct Case {
        const char* what;
        std::function<void(bool)> set;
    } cases[] = {
        {"hidden ancestor", [this](bool on) { holder_->setVisible(!on); }},
        {"hidden menu", [this](bool on) { menu_->setVisible(!on); }},
        {"hidden item", [this](bool on) { item_->setVisible(!on); }},
        {"disabled item", [this](bool on) { item_->setEnabled(!on); }},
        {"disabled menu", [this](bool on) { menu_->setEnabled(!on); }},
    };
    // Each condition is switched on, tapped, switched off and tapped again. The second tap shows
    // that the condition alone blocked the first and leaves the menu working for the next case.
    for (const Case& c : cases) {
        fired_ = below_ = 0;
        c.set(true);
        tap(item_);
        EXPECT_EQ(fired_, 0) << c.what;
        // The touch must reach the listener below; a menu that kept quiet but still swallowed it
        // would fail here.
        EXPECT_EQ(below_, 1) << c.what;
        c.set(false);
        tap(item_);
        EXPECT_EQ(fired_, 1) << c.what;
    }
}

TEST_F(MenuTest, TheTopmostOfOverlappingItemsWins) {
    int top = 0;
    auto* other = MenuItemImage::create("btn.png", "", [&](Ref*) { ++top; });
    // Covers 170..270 across, so it shares 170..250 with the first item, and x = 230 lies in both.
    other->setPosition(220, 300);
    menu_->addChild(other);
    tap(Vec2(230, 300));  // both cover it; the later one is drawn on top
    EXPECT_EQ(top, 1);
    EXPECT_EQ(fired_, 0);
}

TEST_F(MenuTest, ImagesCanBeReplacedAndTheSizeFollowsTheNormalOne) {
    item_->setNormalImage(Sprite::create("wide.png"));
    EXPECT_EQ(item_->getContentSize(), Size(300, 80));
    EXPECT_EQ(item_->getDescriptionPicture(), "wide.png");
    item_->setNormalImage(nullptr);  // ignored
    EXPECT_EQ(item_->getContentSize(), Size(300, 80));
    // The 300 x 80 picture covers 50..350 x 260..340 around (200, 300); the old one ended at 250
    // and 325.
    tap(Vec2(340, 330));  // inside the wider picture only
    EXPECT_EQ(fired_, 1);
    // Replacing from inside the callback is safe.
    item_->setCallback([this](Ref*) {
        ++fired_;
        item_->setNormalImage(Sprite::create("btn.png"));
        item_->setSelectedImage(Sprite::create("wide.png"));
    });
    tap(item_);
    EXPECT_EQ(fired_, 2);
    // The selected image is now the 300 x 80 one, yet the size is that of the normal image.
    EXPECT_EQ(item_->getContentSize(), Size(100, 50));
}

TEST_F(MenuTest, AMissingNormalImageGivesNullAndAMissingSelectedOneShowsTheNormal) {
    LogCapture log;
    EXPECT_EQ(MenuItemImage::create("nope.png", "btn_on.png"), nullptr);
    EXPECT_EQ(log.countContaining("TEXTURE: "), 1u);
    // Cleared so that the next count covers only the missing selected image.
    log.clear();
    auto* item = MenuItemImage::create("btn.png", "missing.png");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(log.countContaining("TEXTURE: "), 1u);
    // Called directly, without a touch: with no selected picture to show, the normal one has to
    // stay visible.
    item->selected();
    EXPECT_TRUE(item->getNormalImage()->isVisible());
}

TEST_F(MenuTest, ACallbackMayRemoveItsMenuOrAnAncestor) {
    // Taken after SetUp, so the fixture's own objects are included and the expected drop can be
    // counted exactly.
    long start = Ref::liveCount();
    // Replaces the fixture's callback. The sender is read after its ancestor has left the scene,
    // so the item must outlive its own callback.
    item_->setCallback([this](Ref* sender) {
        holder_->removeFromParent();
        ++fired_;
        EXPECT_FALSE(static_cast<MenuItem*>(sender)->isRunning());
    });
    tap(item_);
    EXPECT_EQ(fired_, 1);
    // Objects kept alive for the callback are let go by the end of the frame, so the count is
    // taken only after one has run.
    frames(1);
    EXPECT_EQ(scene()->getChildrenCount(), 0u);
    // holder, menu and its listener, item and its two sprites
    EXPECT_EQ(Ref::liveCount(), start - 6);
    tap(Vec2(200, 300));
    // The first tap was swallowed, so this 1 comes from the second, which finds no menu left in
    // its way.
    EXPECT_EQ(below_, 1);
}

}  // namespace
