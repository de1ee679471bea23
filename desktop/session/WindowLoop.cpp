// WindowLoop: events to queued input, one frame per turn, drawn only when
// what it shows changed.
#include "session/WindowLoop.h"

#include <chrono>
#include <memory>
#include <thread>

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Surface.h"
#include "script/Recorder.h"
#include "script/ScriptRunner.h"

namespace desktop {

void WindowLoop::queueRecorded(const Pending& p) {
    using K = Pending::Kind;
    if (p.kind == K::MOVE && !pending_.empty() && pending_.back().kind == K::MOVE) {
        pending_.back() = p;
        return;
    }
    if (p.kind == K::BACKGROUND || p.kind == K::FOREGROUND) {
        const bool away = p.kind == K::BACKGROUND;
        if (away == awayQueued_) return;
        awayQueued_ = away;
    }
    pending_.push_back(p);
}

bool WindowLoop::applyRecorded() {
    using K = Pending::Kind;
    engine::Director* d = engine::Director::getInstance();
    while (!pending_.empty()) {
        const Pending p = pending_.front();
        if (p.kind == K::BACKGROUND || p.kind == K::FOREGROUND) {
            pending_.pop_front();
            background_ = p.kind == K::BACKGROUND;
            if (background_) {
                recorder_->background();
                stepper_.background(&app_);
            } else {
                recorder_->foreground();
                if (!surface_.hasContext()) exposed_ = true;
                stepper_.foreground(&app_);
            }
            continue;
        }
        if (background_) return false;
        pending_.pop_front();
        // The recorder looks at the scene before the input lands on it.
        switch (p.kind) {
            case K::PRESS:
                recorder_->press(p.at);
                d->queueTouchBegan(p.at);
                break;
            case K::MOVE:
                recorder_->move(p.at);
                d->queueTouchMoved(p.at);
                break;
            case K::RELEASE:
                recorder_->release(p.at);
                d->queueTouchEnded(p.at);
                break;
            default:
                recorder_->key(p.key);
                d->queueKeyPressed(p.key);
                d->queueKeyReleased(p.key);
                break;
        }
        return true;
    }
    return false;
}

bool WindowLoop::runOnce() {
    engine::Director* d = engine::Director::getInstance();
    engine::GLView* view = d->getOpenGLView();
    engine::SurfaceEvent e;
    while (!quit_ && surface_.pollEvent(e)) {
        using T = engine::SurfaceEvent::Type;
        if (recorder_) {
            using K = Pending::Kind;
            switch (e.type) {
                case T::TOUCH_BEGAN:
                case T::TOUCH_MOVED:
                case T::TOUCH_ENDED:
                    if (view) {
                        const K kind = e.type == T::TOUCH_BEGAN   ? K::PRESS
                                       : e.type == T::TOUCH_MOVED ? K::MOVE
                                                                  : K::RELEASE;
                        queueRecorded({kind, view->windowToDesign(e.pixel)});
                    }
                    continue;
                case T::KEY_RELEASED:
                    // A script names a key as one press and release.
                    if (ScriptRunner::nameForKey(e.key)) queueRecorded({K::KEY, {}, e.key});
                    continue;
                case T::KEY_PRESSED:
                    continue;
                case T::FOCUS_LOST:
                case T::FOCUS_GAINED:
                    queueRecorded({e.type == T::FOCUS_LOST ? K::BACKGROUND : K::FOREGROUND, {}});
                    continue;
                default:
                    break;
            }
        }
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
                    stepper_.background(&app_);
                }
                break;
            case T::FOCUS_GAINED:
                if (background_) {
                    background_ = false;
                    // A new context has nothing on it yet.
                    if (!surface_.hasContext()) exposed_ = true;
                    stepper_.foreground(&app_);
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
    if (recorder_) {
        const bool applied = applyRecorded();
        if (d->isAnimating()) {
            stepper_.step();
            if (!applied) recorder_->idleFrame();
        }
    } else if (d->isAnimating()) {
        if (!d->getClock()) d->setClock(std::make_unique<engine::RealClock>());
        d->update(d->getClock()->frameDelta());
    }
    // A frame is drawn only when its drawn state moved on, or the window lost
    // its picture; the one shown stays on the screen meanwhile. Nothing is
    // drawn in the background unless the window must be painted again.
    const uint64_t generation = engine::Node::getDrawnStateGeneration();
    const int w = surface_.getWidth(), h = surface_.getHeight();
    const bool changed = generation != drawnGeneration_ || w != drawnW_ || h != drawnH_;
    // A window that lost its picture in the background is still seen on
    // the desktop (on a phone it is not): a context is made to paint it,
    // and kept until the app returns.
    if (view && exposed_ && !surface_.hasContext() && surface_.restoreContext()) renderer_.remakeGLObjects();
    if (view && surface_.hasContext() && ((changed && !background_) || exposed_)) {
        renderer_.setViewportSize(w, h);
        // What changed may lie under something opaque: then the frame on
        // the screen is already right and nothing is drawn or swapped.
        // Otherwise only the pixels that changed since the frame the back
        // buffer holds are painted, and the display is told which.
        bool drew = true;
        if (exposed_ || w != drawnW_ || h != drawnH_) {
            renderer_.drawScene(d->getRunningScene(), *view);
            surface_.present();
        } else {
            drew = renderer_.drawSceneIfChanged(d->getRunningScene(), *view, surface_.bufferAge());
            const engine::GLRenderer::PixelBox& a = renderer_.getLastFrameStats().area;
            if (drew) surface_.presentDamage(a.x0, a.y0, a.x1 - a.x0 + 1, a.y1 - a.y0 + 1);
        }
        if (drew) ++framesDrawn_;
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
        if (next > now) {
            std::this_thread::sleep_until(next);
        } else {
            next = now;
        }
    }
}

}  // namespace desktop
