#include "Debug/TestLayer.h"

#include <new>

#include "Config/PackDescription.h"
#include "Config/ResourcePath.h"
#include "Platform/PicTool.h"
#include "engine/Director.h"
#include "engine/Sprite.h"

TestLayer* TestLayer::create() { return engine::initOrRelease(new (std::nothrow) TestLayer()); }

TestLayer* TestLayer::createLayer() { return create(); }

std::string TestLayer::FielManagementPath(const std::string& name) { return ResourcePath::screen(name); }

bool TestLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    const engine::Size winSize = engine::Director::getInstance()->getWinSize();
    engine::Sprite* picture =
        engine::Sprite::create(FielManagementPath(PackDescription::Picture::kTestCover));
    if (!picture) {
        return true;  // the sprite's own console line names the missing file
    }
    const float w = picture->getContentSize().width;
    const float h = picture->getContentSize().height;
    engine::ClippingNode* clipped = PicTool::GetInstance()->ccDrawRoundRect(
        picture, engine::Vec2(-w / 2, -h / 2), engine::Vec2(w / 2, h / 2), 20, 4);
    if (clipped) {
        clipped->setPosition(winSize.width / 2, winSize.height / 2);
        addChild(clipped);
    }
    return true;
}
