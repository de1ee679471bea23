// Scene and Layer: full-window containers placed by their origin.
#pragma once

#include "engine/Node.h"

namespace engine {

// Root of a scene graph; its content size is the window (design) size.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

// Plain layer; its content size is the window (design) size unless set.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
};

}  // namespace engine
