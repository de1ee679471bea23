// Director: the frame step, scene changes with an optional fade, and the clocks.
#include "engine/Director.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/Check.h"
#include "engine/Log.h"

namespace engine {

namespace {
// Runs the program one frame at a time. advance(), shared by step() and update(), takes queued
// functions, input, timers, actions, the fade and drawing in that order, then drains the
// autorelease pool. Scene changes end in setRunning(), either at once or at the midpoint of a
// fade. The director owns one reference on the running scene and one on the scene waiting in
// next_.
constexpr double kMaxRealFrame = 0.25;
// Slack for rounding in summed frame times: thirty steps of 1/60 s may land a hair under 0.5, and
// a one-second fade must still swap on that frame.
constexpr double kTolerance = 1e-6;
}  // namespace

// The first call only notes the time and gives 0, so whatever ran before the first frame does not
// count. Later, a 3 s gap is reported as 0.25.
double RealClock::frameDelta() {
    double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (!started_) {
        started_ = true;
        last_ = now;
        return 0.0;
    }
    double dt = now - last_;
    last_ = now;
    // A long stall (debugger, suspended window) must not fast-forward the app.
    return std::clamp(dt, 0.0, kMaxRealFrame);
}

Director* Director::getInstance() {
    // Never destroyed: nodes released during process exit still reach it.
    static Director* instance = new Director();
    return instance;
}

// The scene pointers are copied and cleared before any scene callback runs, so code in onExit() or
// cleanup() finds neither a running nor a waiting scene.
void Director::reset() {
    Director* d = getInstance();
    d->input_.clear();
    d->dispatcher_.removeAllEventListeners();
    Scene* old = d->running_;
    Scene* next = d->next_;
    d->running_ = nullptr;
    d->next_ = nullptr;
    d->fadeTotal_ = 0.f;
    d->fadeElapsed_ = 0.0;
    if (old) {
        if (old->isRunning()) old->onExit();
        old->cleanup();
        old->release();
    }
    // A waiting scene was never entered by the director, so it gets cleanup() but no onExit().
    if (next) {
        next->cleanup();
        next->release();
    }
    d->actions_.removeAllActions();
    d->scheduler_.reset();
    // A second pass, for listeners that the scenes' own exit code may have registered since the
    // first.
    d->dispatcher_.removeAllEventListeners();
    PoolManager::drain();
    if (d->view_) d->view_->release();
    d->view_ = nullptr;
    d->clock_.reset();
    d->interval_ = 1.0 / 60.0;
    d->stats_ = false;
    d->animating_ = true;
    d->ended_ = false;
    d->totalTime_ = 0.0;
    d->frames_ = 0;
    d->renderer_ = nullptr;
}

void Director::runWithScene(Scene* scene) {
    if (!ENGINE_CHECK(scene,
                      "DIRECTOR: runWithScene with a null scene ignored; pass a scene (a create() that "
                      "failed returned null)"))
        return;
    if (running_) {
        replaceScene(scene);
        return;
    }
    // This reference belongs to running_; setRunning() or reset() gives it back. running_ is set
    // before onEnter() so that the scene already finds itself running there.
    scene->retain();
    running_ = scene;
    Node::markDrawnStateChanged();
    scene->onEnter();
}

void Director::replaceScene(Scene* scene, float fadeSeconds) {
    if (!ENGINE_CHECK(scene,
                      "DIRECTOR: replaceScene with a null scene ignored; pass a scene (a create() that "
                      "failed returned null)"))
        return;
    if (!running_) {
        runWithScene(scene);
        return;
    }
    // Asking again for the scene already waiting leaves its fade undisturbed. Another scene takes
    // its place and starts the fade count from zero.
    if (scene == running_ || scene == next_) return;
    scene->retain();
    if (next_) next_->release();
    next_ = nullptr;
    if (fadeSeconds <= 0.f) {
        fadeTotal_ = 0.f;
        fadeElapsed_ = 0.0;
        setRunning(scene);
        return;
    }
    next_ = scene;
    fadeTotal_ = fadeSeconds;
    fadeElapsed_ = 0.0;
}

// Takes over a reference the caller already holds on s, so it does not retain. The old scene has
// left completely before the new one enters.
void Director::setRunning(Scene* s) {
    Node::markDrawnStateChanged();
    Scene* old = running_;
    running_ = s;
    if (old) {
        if (old->isRunning()) old->onExit();
        old->cleanup();
        // The old scene may be replaced from inside one of its own callbacks;
        // it lives until the end of the frame.
        old->autorelease();
    }
    s->onEnter();
}

void Director::updateFade(double dt) {
    if (fadeTotal_ <= 0.f) return;
    // The veil's opacity moves every frame of a fade.
    Node::markDrawnStateChanged();
    fadeElapsed_ += dt;
    // Black at the midpoint: the scenes swap there.
    if (next_ && fadeElapsed_ + kTolerance >= fadeTotal_ * 0.5) {
        Scene* s = next_;
        next_ = nullptr;
        setRunning(s);
    }
    if (fadeElapsed_ + kTolerance >= fadeTotal_) {
        fadeTotal_ = 0.f;
        fadeElapsed_ = 0.0;
    }
}

uint8_t Director::getFadeOverlayOpacity() const {
    if (fadeTotal_ <= 0.f) return 0;
    double half = fadeTotal_ * 0.5;
    // next_ tells the halves apart: the veil thickens while a scene waits and thins after the
    // swap. In a 1 s fade, both 0.25 s and 0.75 s give 0.5, hence 128.
    double v = next_ ? fadeElapsed_ / half : (fadeTotal_ - fadeElapsed_) / half;
    v = std::clamp(v, 0.0, 1.0);
    return uint8_t(std::lround(v * 255.0));
}

void Director::setOpenGLView(GLView* view) {
    if (view == view_) return;
    Node::markDrawnStateChanged();
    if (view) view->retain();
    if (view_) view_->release();
    view_ = view;
}

Size Director::getWinSize() const { return view_ ? view_->getDesignResolutionSize() : Size(); }

// Sets a flag and tells the view; a frame in progress still runs to its end.
void Director::end() {
    ended_ = true;
    if (view_) view_->end();
}

void Director::setClock(std::unique_ptr<Clock> clock) { clock_ = std::move(clock); }

void Director::mainLoop() {
    // Also applies after reset(), which drops the clock.
    if (!clock_) clock_ = std::make_unique<VirtualClock>();
    step(clock_->frameDelta());
}

void Director::step(double dt) { advance(dt, true); }

void Director::update(double dt) { advance(dt, false); }

void Director::advance(double dt, bool draw) {
    // While paused, queued input stays in input_ for the first frame after resuming.
    if (!animating_) return;
    // Written as a negation so that NaN becomes 0 as well as negative values.
    if (!(dt > 0.0)) dt = 0.0;
    scheduler_.beginFrame();
    actions_.beginFrame();
    scheduler_.runQueuedFunctions();
    // Input queued while dispatching waits for the next frame.
    std::deque<InputEvent> batch;
    batch.swap(input_);
    for (const InputEvent& e : batch) {
        switch (e.kind) {
            case InputEvent::TOUCH_BEGAN:
                dispatcher_.dispatchTouchBegan(0, e.point);
                break;
            case InputEvent::TOUCH_MOVED:
                dispatcher_.dispatchTouchMoved(0, e.point);
                break;
            case InputEvent::TOUCH_ENDED:
                dispatcher_.dispatchTouchEnded(0, e.point);
                break;
            case InputEvent::TOUCH_CANCELLED:
                dispatcher_.dispatchTouchCancelled(0, e.point);
                break;
            case InputEvent::KEY_PRESSED:
                dispatcher_.dispatchKeyPressed(e.key);
                break;
            case InputEvent::KEY_RELEASED:
                dispatcher_.dispatchKeyReleased(e.key);
                break;
        }
    }
    scheduler_.update(float(dt));
    actions_.update(float(dt));
    // Comes after timers and actions, so a scene swapped in here is drawn this frame but gets its
    // first timer update in the next.
    updateFade(dt);
    if (draw && renderer_ && running_ && view_) renderer_->drawScene(running_, *view_);
    // Must follow drawing: a scene replaced during this frame is kept alive by the pool until
    // here.
    PoolManager::drain();
    totalTime_ += dt;
    ++frames_;
}

void Director::queueTouchBegan(const Vec2& designPoint) {
    input_.push_back({InputEvent::TOUCH_BEGAN, designPoint, KeyCode::NONE});
}

void Director::queueTouchMoved(const Vec2& designPoint) {
    input_.push_back({InputEvent::TOUCH_MOVED, designPoint, KeyCode::NONE});
}

void Director::queueTouchEnded(const Vec2& designPoint) {
    input_.push_back({InputEvent::TOUCH_ENDED, designPoint, KeyCode::NONE});
}

void Director::queueTouchCancelled(const Vec2& designPoint) {
    input_.push_back({InputEvent::TOUCH_CANCELLED, designPoint, KeyCode::NONE});
}

void Director::queueKeyReleased(KeyCode code) { input_.push_back({InputEvent::KEY_RELEASED, Vec2(), code}); }

void Director::queueKeyPressed(KeyCode code) { input_.push_back({InputEvent::KEY_PRESSED, Vec2(), code}); }

}  // namespace engine
