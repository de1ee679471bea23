// The application base: the four lifecycle callbacks a host drives.
//
// Host order: construct the app; run(createSurface), which calls
// initGLContextAttrs(), then createSurface(attrs) for the host to create its
// surface and give the Director a GLView of the window size, then
// applicationDidFinishLaunching(); then frames; enterBackground() /
// enterForeground() when the app loses or regains the foreground.
#pragma once

#include <functional>

#include "engine/GLView.h"

namespace engine {

class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Returns 0 when launched, 1 when the surface or the launch failed.
    int run(const std::function<bool(const GLContextAttrs&)>& createSurface);
    void enterBackground() { applicationDidEnterBackground(); }
    void enterForeground() { applicationWillEnterForeground(); }
};

}  // namespace engine
