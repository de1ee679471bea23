// The draw hook: what the Director calls to draw a frame.
//
// A renderer backend (GLES2 off-screen, GLES2 in a window, or none) draws the
// running scene. The engine core never touches GL itself.
#pragma once

#include "engine/Types.h"

namespace engine {

class Scene;
class GLView;

class Renderer {
public:
    virtual ~Renderer() = default;
    // Draws the scene stretched from the design size to the view's frame.
    virtual void drawScene(Scene* scene, const GLView& view) = 0;
};

}  // namespace engine
