// Application: the one app object and the launch sequence a host runs.
#include "engine/Application.h"

#include "engine/Log.h"

namespace engine {

namespace {
Application* g_app = nullptr;
}

Application::Application() {
    if (g_app) log("APP: a second Application replaces the first as the instance");
    g_app = this;
}

Application::~Application() {
    // A replaced Application must not clear the pointer to the newer one.
    if (g_app == this) g_app = nullptr;
}

Application* Application::getInstance() { return g_app; }

int Application::run(const std::function<bool(const GLContextAttrs&)>& createSurface) {
    // Has to come first: the attributes set here are read for createSurface on the next line. An
    // empty createSurface counts as a failure, and failures return 1.
    initGLContextAttrs();
    if (!createSurface || !createSurface(GLView::getGLContextAttrs())) {
        log("APP: the host could not create its surface");
        return 1;
    }
    if (!applicationDidFinishLaunching()) {
        log("APP: applicationDidFinishLaunching failed");
        return 1;
    }
    return 0;
}

}  // namespace engine
