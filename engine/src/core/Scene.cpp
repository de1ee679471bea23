// Scene: the window-sized root of a scene graph.
#include "engine/Scene.h"

#include <new>

#include "engine/Director.h"

namespace engine {

Scene* Scene::create() { return initOrRelease(new (std::nothrow) Scene()); }

bool Scene::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace engine
