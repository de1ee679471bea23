// Menu items: what a Menu hit-tests and fires.
//
// An item does nothing by itself: its Menu selects it while a finger is on
// it and calls activate() on release inside. The callback's sender is the
// item.
#pragma once

#include <functional>
#include <string>

#include "engine/Node.h"
#include "engine/Sprite.h"

namespace engine {

// The base of every item. Its anchor starts at its centre (so its position
// is the item's centre); its area for touches is its content rectangle.
class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;
    // The callback may replace itself; the item is retained while it runs.
    void setCallback(const Callback& cb) { callback_ = cb; }
    // A disabled item is never hit and never fires.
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

// An item drawn as a picture: its normal, selected and disabled images are
// children below anything else added to it, laid at its bottom-left corner,
// and the one that fits the item's state is shown.
class MenuItemImage : public MenuItem {
public:
    // Null (with the sprite's console line) when the normal image cannot be
    // loaded. An empty or missing selected image shows the normal one.
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const Callback& callback);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage);

    // Replace the images at any moment; the content size follows the
    // normal image. Null, or an image that already has a parent (with a
    // "MENU: " line), is ignored.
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

}  // namespace engine
