// Menu: dispatches touches to its menu items.
//
// A Menu claims and swallows a touch that begins on an enabled item when the
// menu and all its ancestors are visible; the item shows its selected image
// while the finger is on it and fires its callback on release inside it. A
// touch that moves off the item unselects it; released outside, or
// cancelled, nothing fires. Items are hit-tested in draw order, topmost
// first. Callbacks may replace the item's images, remove the item, its menu
// or any ancestor.
//
// A menu is the size of the window and ignores its anchor point: at its
// default position (0, 0) its items are placed in window coordinates. Only
// MenuItem children are pressed; anything else added logs a "MENU: " line.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/MenuItem.h"
#include "engine/Node.h"

namespace engine {

class Menu : public Node {
public:
    static Menu* create();
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    bool init() override;
    void addChild(Node* child, int localZOrder, int tag) override;
    using Node::addChild;
    // A disabled menu claims no touch; a press under way fires nothing.
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    // The menu's touch listener is registered while it is running; leaving
    // the running scene drops the item held under the finger.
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
