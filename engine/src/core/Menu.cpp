// MenuItem, MenuItemImage and Menu: pressable pictures and their touch handling.
#include "engine/Menu.h"

#include <new>

#include "engine/Check.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/Log.h"

namespace engine {

namespace {
// Item pictures sit below anything else the app adds to an item.
constexpr int kImageZ = -1;
}  // namespace

// --- MenuItem ---------------------------------------------------------------

MenuItem::MenuItem() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

void MenuItem::selected() { selected_ = true; }

void MenuItem::unselected() { selected_ = false; }

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may drop the last other reference to this item; this one keeps it alive until
    // the call returns.
    RefPtr<MenuItem> hold(this);
    Callback cb = callback_;  // the callback may replace itself
    cb(this);
}

Rect MenuItem::rect() const { return getBoundingBox(); }

// --- MenuItemImage ----------------------------------------------------------

MenuItemImage::MenuItemImage() = default;

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage) {
    return create(normalImage, selectedImage, Callback());
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const Callback& callback) {
    MenuItemImage* item = new (std::nothrow) MenuItemImage();
    if (!item || !item->init()) {
        delete item;
        return nullptr;
    }
    Sprite* normal = Sprite::create(normalImage);  // logs its own line on failure
    if (!normal) {
        delete item;
        return nullptr;
    }
    item->setNormalImage(normal);
    if (!selectedImage.empty()) {
        // A selected image that fails to load does not fail the item: updateImagesVisibility()
        // then leaves the normal picture up during a press.
        Sprite* sel = Sprite::create(selectedImage);
        if (sel) item->setSelectedImage(sel);
    }
    item->setCallback(callback);
    item->autorelease();
    return item;
}

void MenuItemImage::setNormalImage(Sprite* image) {
    if (!image || image == normal_) return;
    // Refused before the old picture is removed, so a rejected sprite leaves the item as it was.
    if (!ENGINE_CHECK(!image->getParent(),
                      "MENU: the normal image already has a parent; ignored; pass a new sprite, or call "
                      "removeFromParent() on it first"))
        return;
    if (normal_) removeChild(normal_, true);
    addChild(image, kImageZ);
    image->setAnchorPoint(Vec2(0.f, 0.f));
    image->setPosition(Vec2(0.f, 0.f));
    normal_ = image;
    // Only the normal image sets the item's size, which is also the area Menu::itemForTouch()
    // tests. With a 100 by 40 normal image, a larger selected one does not widen the touch area.
    setContentSize(image->getContentSize());
    updateImagesVisibility();
}

void MenuItemImage::setSelectedImage(Sprite* image) {
    if (!image || image == selectedImg_) return;
    if (!ENGINE_CHECK(!image->getParent(),
                      "MENU: the selected image already has a parent; ignored; pass a new sprite, or call "
                      "removeFromParent() on it first"))
        return;
    if (selectedImg_) removeChild(selectedImg_, true);
    addChild(image, kImageZ);
    image->setAnchorPoint(Vec2(0.f, 0.f));
    image->setPosition(Vec2(0.f, 0.f));
    selectedImg_ = image;
    updateImagesVisibility();
}

void MenuItemImage::setDisabledImage(Sprite* image) {
    if (!image || image == disabled_) return;
    if (!ENGINE_CHECK(!image->getParent(),
                      "MENU: the disabled image already has a parent; ignored; pass a new sprite, or call "
                      "removeFromParent() on it first"))
        return;
    if (disabled_) removeChild(disabled_, true);
    addChild(image, kImageZ);
    image->setAnchorPoint(Vec2(0.f, 0.f));
    image->setPosition(Vec2(0.f, 0.f));
    disabled_ = image;
    updateImagesVisibility();
}

void MenuItemImage::selected() {
    // The base call comes first because updateImagesVisibility() reads the flag it sets.
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

// At most one picture shows: disabled before selected, and normal when neither applies. With all
// three set, a disabled item that is still selected shows only the disabled one; without a
// disabled picture, the same item shows the selected one.
void MenuItemImage::updateImagesVisibility() {
    bool showDisabled = !enabled_ && disabled_;
    bool showSelected = !showDisabled && selected_ && selectedImg_;
    if (normal_) normal_->setVisible(!showDisabled && !showSelected);
    if (selectedImg_) selectedImg_->setVisible(showSelected);
    if (disabled_) disabled_->setVisible(showDisabled);
}

std::string MenuItemImage::getDescriptionPicture() const {
    return normal_ ? normal_->getDescriptionPicture() : std::string();
}

// --- Menu -------------------------------------------------------------------

Menu::Menu() = default;

Menu::~Menu() {
    // Gives back the reference onTouchBegan() took if a press is still open.
    releaseSelection();
    if (listener_) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
        listener_->release();
    }
}

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::create(std::initializer_list<MenuItem*> items) {
    return createWithArray(std::vector<MenuItem*>(items));
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    Menu* m = initOrRelease(new (std::nothrow) Menu());
    if (!m) return nullptr;
    for (MenuItem* item : items)
        if (item) m->addChild(item);
    return m;
}

bool Menu::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    listener_ = EventListenerTouchOneByOne::create();
    if (!listener_) return false;
    // The menu's own reference, held across every onEnter() and onExit() and released in the
    // destructor. Registration itself waits for onEnter().
    listener_->retain();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t->getLocation()); };
    listener_->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t->getLocation()); };
    listener_->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t->getLocation(), false); };
    // A cancelled touch ends along the same path as a lifted one, but the flag keeps the item from
    // being activated.
    listener_->onTouchCancelled = [this](Touch* t, Event*) { onTouchEnded(t->getLocation(), true); };
    return true;
}

void Menu::addChild(Node* child, int localZOrder, int tag) {
    // The result is not used here, unlike in the image setters: the child is handed to
    // Node::addChild() either way, and itemForTouch() passes over anything that is not a MenuItem.
    ENGINE_CHECK(!child || dynamic_cast<MenuItem*>(child),
                 "MENU: %s added to a menu is not a menu item; it is never pressed; add it beside the menu "
                 "instead, or use a MenuItemImage",
                 child->getClassName().c_str());
    Node::addChild(child, localZOrder, tag);
}

void Menu::onEnter() {
    Node::onEnter();
    if (listener_)
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_,
                                                                                              this);
}

void Menu::onExit() {
    // Leaving the stage in mid-press ends it without activating; with tracking_ cleared, a later
    // end of that touch does nothing.
    releaseSelection();
    if (listener_) Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
    Node::onExit();
}

MenuItem* Menu::itemForTouch(const Vec2& worldPoint) const {
    const auto& kids = getChildren();
    // Walked from the back, so where two items overlap the later child wins. Hidden and disabled
    // items are skipped, which lets the touch fall to an item under them.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // The test runs in the item's own space, so its position, scale and rotation need no
        // handling here.
        Vec2 local = item->convertToNodeSpace(worldPoint);
        const Size& s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(const Vec2& location) {
    // One press at a time: a second finger is refused while tracking_ is set.
    if (tracking_ || !enabled_ || !isRunning() || !isShown()) return false;
    MenuItem* item = itemForTouch(location);
    if (!item) return false;
    // Keeps selectedItem_ valid even if the item is removed from the menu during the press.
    // onTouchEnded() or releaseSelection() gives the reference back.
    item->retain();
    selectedItem_ = item;
    tracking_ = true;
    item->selected();
    return true;
}

void Menu::onTouchMoved(const Vec2& location) {
    if (!tracking_ || !selectedItem_) return;
    // The press stays with its first item: sliding onto another one only unselects it, and sliding
    // back selects it again. Being covered by a later item, hidden or disabled counts as outside
    // too.
    bool inside = itemForTouch(location) == selectedItem_;
    if (inside && !selectedItem_->isSelected()) selectedItem_->selected();
    if (!inside && selectedItem_->isSelected()) selectedItem_->unselected();
}

void Menu::onTouchEnded(const Vec2& location, bool cancelled) {
    if (!tracking_) return;
    // Press state is cleared before the callback can run, so a releaseSelection() set off by it,
    // through onExit() say, finds nothing left to release.
    tracking_ = false;
    if (!selectedItem_) return;
    // The callback may remove the item, this menu or any ancestor.
    RefPtr<Menu> self(this);
    // Takes its own reference before the one from onTouchBegan() is released; in the other order
    // the item could be gone already.
    RefPtr<MenuItem> item(selectedItem_);
    selectedItem_->release();
    selectedItem_ = nullptr;
    // An item taken out of this menu during the press is not activated, even if the finger lifts
    // where it was.
    bool inside = !cancelled && item->getParent() == this && itemForTouch(location) == item.get();
    item->unselected();
    // The menu's state is asked again because it may have changed since the touch began.
    if (inside && enabled_ && isRunning() && isShown()) item->activate();
}

void Menu::releaseSelection() {
    tracking_ = false;
    if (!selectedItem_) return;
    MenuItem* item = selectedItem_;
    selectedItem_ = nullptr;
    // Unselected before the release, which may destroy the item.
    item->unselected();
    item->release();
}

}  // namespace engine
