/*
 * Hangs a bar picture from the top centre of the window and puts a centred title on it, with its
 * size chosen by the layout and its height by the flag passed in.
 */
#include "Dialogs/NavigationBar.h"

#include "Config/ManagementCenter.h"
#include "Config/PackDescription.h"
#include "engine/Director.h"
#include "engine/Label.h"

namespace NavigationBar {

engine::Sprite* build(engine::Node* parent, int z, const std::string& picture, bool androidVesion) {
    engine::Sprite* navBar = engine::Sprite::create(picture);
    if (!navBar) {
        return nullptr;
    }
    const engine::Size winSize = engine::Director::getInstance()->getWinSize();
    // The anchor is the middle of the top edge, so the bar stays flush with the window's top
    // whatever the picture's height.
    navBar->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    navBar->setPosition(winSize.width / 2, winSize.height);
    parent->addChild(navBar, z);

    const double navW = navBar->getContentSize().width;
    const double navH = navBar->getContentSize().height;
    const bool isPad = ManagementCenter::GetInstance()->isTabletLayout();
    engine::Label* title =
        engine::Label::createWithTTF("Morvel", PackDescription::Font::kTitle, isPad ? 92 : 60,
                                     float(static_cast<int>(navW * 0.5)), engine::TextHAlignment::CENTER);
    if (title) {
        title->setTextColor(engine::Color4B(255, 255, 255, 255));
        // Places count from the bar's bottom-left corner: with navH 100 the title's y is 30 when
        // androidVesion is true, else 44.
        title->setPosition(static_cast<float>(navW * 0.5),
                           static_cast<float>(navH * (androidVesion ? 0.3 : 0.44)));
        navBar->addChild(title, 3);
    }
    return navBar;
}

}  // namespace NavigationBar
