// FrameDriver: deterministic frames on the virtual clock.
#include "session/FrameDriver.h"

#include <vector>

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Surface.h"

namespace desktop {

FrameDriver::FrameDriver(engine::Surface* surface, engine::GLRenderer* renderer) {
    attach(surface, renderer);
}

void FrameDriver::attach(engine::Surface* surface, engine::GLRenderer* renderer) {
    surface_ = surface;
    renderer_ = surface && surface->hasGL() ? renderer : nullptr;
}

void FrameDriver::step() {
    // Waits briefly for HTTP answers, and times requests out in virtual time.
    engine::HttpClient::getInstance()->awaitVirtualFrame();
    // Nobody sees these frames: they are drawn only when a screenshot looks
    // at one, which shows the same pixels as drawing every frame would (or
    // when a check of the window's way of drawing wants each one).
    engine::Director* d = engine::Director::getInstance();
    d->update(kFrameSeconds);
    if (drawEveryFrame_ && renderer_ && d->isAnimating() && d->getRunningScene() && d->getOpenGLView() &&
        surface_->hasContext() && surface_->makeCurrent())
        renderer_->drawSceneIfChanged(d->getRunningScene(), *d->getOpenGLView(), surface_->bufferAge());
}

void FrameDriver::stepFrames(long frames) {
    for (long i = 0; i < frames && !engine::Director::getInstance()->isEnded(); ++i) step();
}

bool FrameDriver::background(engine::Application* app) {
    if (!app) app = engine::Application::getInstance();
    if (!app) return false;
    app->enterBackground();
    if (renderer_) {
        renderer_->dropGLObjects();
        surface_->loseContext();
    }
    return true;
}

bool FrameDriver::foreground(engine::Application* app) {
    if (!app) app = engine::Application::getInstance();
    if (!app) return false;
    if (renderer_ && surface_->restoreContext()) renderer_->remakeGLObjects();
    app->enterForeground();
    return true;
}

bool FrameDriver::screenshot(const std::string& path, std::string& error) {
    if (!renderer_) {
        error = "screenshot needs rendering";
        return false;
    }
    engine::Director* d = engine::Director::getInstance();
    if (!d->getOpenGLView()) {
        error = "screenshot before the app has a view";
        return false;
    }
    if (!surface_->hasContext()) {
        error = "screenshot: the app is in the background (its GL context is gone)";
        return false;
    }
    if (!surface_->makeCurrent()) {
        error = "screenshot: the GL context is lost";
        return false;
    }
    renderer_->drawScene(d->getRunningScene(), *d->getOpenGLView());
    surface_->present();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!renderer_->readPixels(rgba, w, h)) {
        error = "screenshot: the frame cannot be read back";
        return false;
    }
    if (!engine::writePng(path, rgba, w, h)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace desktop
