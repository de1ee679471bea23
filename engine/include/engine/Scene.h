// Scene: the root of a scene graph, placed by its origin.
#pragma once

#include "engine/Node.h"
// Scenes are built of layers.
#include "engine/Layer.h"

namespace engine {

// Root of a scene graph; its content size is the window (design) size.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

}  // namespace engine
