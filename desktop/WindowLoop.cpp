// WindowLoop: events to queued input, one frame per turn.
#include "WindowLoop.h"

#include <chrono>
#include <thread>

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Surface.h"

namespace desktop {

bool WindowLoop::runOnce() {
    engine::Director* d = engine::Director::getInstance();
    engine::GLView* view = d->getOpenGLView();
    engine::SurfaceEvent e;
    while (!quit_ && surface_.pollEvent(e)) {
        using T = engine::SurfaceEvent::Type;
        switch (e.type) {
            case T::TOUCH_BEGAN:
                if (view) d->queueTouchBegan(view->windowToDesign(e.pixel));
                break;
            case T::TOUCH_MOVED:
                if (view) d->queueTouchMoved(view->windowToDesign(e.pixel));
                break;
            case T::TOUCH_ENDED:
                if (view) d->queueTouchEnded(view->windowToDesign(e.pixel));
                break;
            case T::KEY_PRESSED:
                d->queueKeyPressed(e.key);
                break;
            case T::KEY_RELEASED:
                d->queueKeyReleased(e.key);
                break;
            case T::FOCUS_LOST:
                if (!background_) {
                    background_ = true;
                    app_.enterBackground();
                }
                break;
            case T::FOCUS_GAINED:
                if (background_) {
                    background_ = false;
                    app_.enterForeground();
                }
                break;
            case T::QUIT:
                quit_ = true;
                break;
        }
    }
    if (quit_ || d->isEnded()) return false;
    renderer_.setViewportSize(surface_.getWidth(), surface_.getHeight());
    if (d->isAnimating()) {
        d->mainLoop();
    } else if (view) {
        // The app is stopped in the background; keep the window's picture.
        renderer_.drawScene(d->getRunningScene(), *view);
    }
    surface_.present();
    return !d->isEnded();
}

void WindowLoop::run() {
    using Clock = std::chrono::steady_clock;
    engine::Director* d = engine::Director::getInstance();
    auto next = Clock::now();
    while (runOnce()) {
        // Swap intervals are not honoured everywhere (virtual displays), so
        // the loop paces itself as well.
        next += std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(d->getAnimationInterval()));
        auto now = Clock::now();
        if (next > now) {
            std::this_thread::sleep_until(next);
        } else {
            next = now;
        }
    }
}

}  // namespace desktop
