// Image menu items and the menu that dispatches touches to them.
//
// A Menu claims and swallows a touch that begins on an enabled item when the
// menu and all its ancestors are visible; the item shows its selected image
// while the finger is on it and fires its callback on release inside it. A
// touch that moves off the item unselects it; released outside, nothing
// fires. Items are hit-tested in draw order, topmost first. Callbacks may
// replace the item's images, remove the item, its menu or any ancestor.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Sprite.h"

namespace engine {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;
    void setCallback(const Callback& cb) { callback_ = cb; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    virtual void selected();
    virtual void unselected();
    // Fires the callback (the menu calls it on release inside).
    virtual void activate();
    // Item's rectangle in its parent's (the menu's) coordinates.
    Rect rect() const;

protected:
    MenuItem();
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

class MenuItemImage : public MenuItem {
public:
    // Null (with the sprite's console line) when the normal image cannot be
    // loaded. An empty or missing selected image shows the normal one.
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const Callback& callback);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage);

    // Replace the images at any moment; the content size follows the
    // normal image. Null is ignored.
    void setNormalImage(Sprite* image);
    void setSelectedImage(Sprite* image);
    void setDisabledImage(Sprite* image);
    Sprite* getNormalImage() const { return normal_; }
    Sprite* getSelectedImage() const { return selectedImg_; }

    void selected() override;
    void unselected() override;
    std::string getDescriptionPicture() const override;

protected:
    MenuItemImage();

private:
    void updateImagesVisibility();
    Sprite* normal_ = nullptr;
    Sprite* selectedImg_ = nullptr;
    Sprite* disabled_ = nullptr;
};

class Menu : public Node {
public:
    static Menu* create();
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    bool init() override;
    void addChild(Node* child, int localZOrder, int tag) override;
    using Node::addChild;
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    void onEnter() override;
    void onExit() override;
    ~Menu() override;

protected:
    Menu();

private:
    MenuItem* itemForTouch(const Vec2& worldPoint) const;
    bool onTouchBegan(const Vec2& location);
    void onTouchMoved(const Vec2& location);
    void onTouchEnded(const Vec2& location, bool cancelled);
    void releaseSelection();
    bool enabled_ = true;
    // Retained while pressed, so that the item outlives its own removal.
    MenuItem* selectedItem_ = nullptr;
    bool tracking_ = false;
    // Retained by the menu; registered while the menu is running.
    class EventListenerTouchOneByOne* listener_ = nullptr;
};

}  // namespace engine
