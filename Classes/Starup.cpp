/*
 * Shows a centred picture and swaps the running scene for the home scene one second later.
 * createScene wraps a layer from create, whose init places the picture and starts the one-shot
 * timer that calls gotoHomeScene.
 */
#include "Starup.h"

#include <new>

#include "Config/PackDescription.h"
#include "Config/ResourcePath.h"
#include "Main.h"
#include "engine/Director.h"
#include "engine/Sprite.h"

engine::Scene* Starup::createScene() {
    engine::Scene* scene = engine::Scene::create();
    Starup* layer = Starup::create();
    if (scene && layer) {
        scene->addChild(layer);
    }
    return scene;
}

Starup* Starup::create() { return engine::initOrRelease(new (std::nothrow) Starup()); }

std::string Starup::FielManagementPath(const std::string& name) { return ResourcePath::screen(name); }

bool Starup::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    const engine::Size winSize = engine::Director::getInstance()->getWinSize();
    engine::Sprite* splash = engine::Sprite::create(FielManagementPath(PackDescription::Picture::kSplash));
    // A missing picture is no failure: the timer still starts and init succeeds.
    if (splash) {
        splash->setPosition(winSize.width / 2, winSize.height / 2);
        addChild(splash);
    }
    scheduleOnce([this](float dt) { gotoHomeScene(dt); }, "gotoHomeScene", 1.0f);
    return true;
}

void Starup::gotoHomeScene(float /*dt*/) {
    engine::Scene* home = Main::createScene();
    // Without a home scene the splash stays up, as the timer fires only once.
    if (home) {
        engine::Director::getInstance()->replaceScene(home, 0.0f);
    }
}
