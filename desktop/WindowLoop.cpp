// WindowLoop: events to queued input, one frame per turn, drawn only when
// what it shows changed.
#include "WindowLoop.h"

#include <chrono>
#include <memory>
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
            case T::EXPOSED:
                exposed_ = true;
                break;
            case T::QUIT:
                quit_ = true;
                break;
        }
    }
    if (quit_ || d->isEnded()) return false;
    if (d->isAnimating()) {
        if (!d->getClock()) d->setClock(std::make_unique<engine::RealClock>());
        d->update(d->getClock()->frameDelta());
    }
    // A frame is drawn only when its drawn state moved on, or the window lost
    // its picture; the one shown stays on the screen meanwhile. Nothing is
    // drawn in the background unless the window must be painted again.
    const uint64_t generation = engine::Node::getDrawnStateGeneration();
    const int w = surface_.getWidth(), h = surface_.getHeight();
    const bool changed = generation != drawnGeneration_ || w != drawnW_ || h != drawnH_;
    if (view && ((changed && !background_) || exposed_)) {
        renderer_.setViewportSize(w, h);
        renderer_.drawScene(d->getRunningScene(), *view);
        surface_.present();
        ++framesDrawn_;
        drawnGeneration_ = generation;
        drawnW_ = w;
        drawnH_ = h;
        exposed_ = false;
    }
    return !d->isEnded();
}

void WindowLoop::run() {
    using Clock = std::chrono::steady_clock;
    engine::Director* d = engine::Director::getInstance();
    auto next = Clock::now();
    while (runOnce()) {
        // Swap intervals are not honoured everywhere (virtual displays), and
        // frames that draw nothing do not swap, so the loop paces itself.
        next += std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(d->getAnimationInterval()));
        auto now = Clock::now();
        // `next` is a schedule, not a fixed pause: with a 16 ms interval and a turn of 5 ms, the
        // sleep lasts about 11 ms.
        if (next > now) {
            std::this_thread::sleep_until(next);
        } else {
            // A late turn restarts the schedule from now, so a long stall is not followed by a
            // burst of frames catching up.
            next = now;
        }
    }
}

}  // namespace desktop
