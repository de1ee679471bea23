// Director: the frame loop, the running scene and the clock.
//
// A frame (step()) does, in order: run the functions queued for the main
// thread, dispatch the queued input, advance the scheduler (timers) and then
// the actions by dt, draw through the renderer, drain the autorelease pool.
// While the animation is stopped (the app is in the background) step() does
// nothing at all and time does not advance for the app.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/ActionManager.h"
#include "engine/Clock.h"
#include "engine/Event.h"
#include "engine/EventDispatcher.h"
#include "engine/GLView.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

namespace engine {

class Director {
public:
    static Director* getInstance();
    // Ends the running scene, drops every timer, action, listener and queued
    // input, and resets the view and clock (tests and the host at exit).
    static void reset();

    // --- scenes ---------------------------------------------------------
    // Scenes are entered (onEnter) at once. A replaced scene is exited and
    // cleaned up at once and released at the end of the frame, so replacing
    // from inside one of its own callbacks is safe.
    void runWithScene(Scene* scene);
    // Immediate replace when fadeSeconds is 0; otherwise the old scene fades
    // to black and the new one in, over fadeSeconds in all.
    void replaceScene(Scene* scene, float fadeSeconds = 0.f);
    Scene* getRunningScene() const { return running_; }
    // True while a fading replace is under way.
    bool isTransitioning() const { return fadeTotal_ > 0.f; }
    // Opacity (0..255) of the black overlay a renderer draws over the scene
    // during a fading replace; 0 otherwise.
    uint8_t getFadeOverlayOpacity() const;

    // --- view and size --------------------------------------------------
    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return view_; }
    // The design size once a design resolution is set, else the frame size.
    Size getWinSize() const;
    Size getVisibleSize() const { return getWinSize(); }
    Vec2 getVisibleOrigin() const { return Vec2(); }

    // --- loop -----------------------------------------------------------
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    void setDisplayStats(bool show) { stats_ = show; }
    bool isDisplayStats() const { return stats_; }
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // Asks the host to end the app (it exits after the current frame).
    void end();
    bool isEnded() const { return ended_; }

    void setClock(std::unique_ptr<Clock> clock);
    Clock* getClock() const { return clock_.get(); }
    // One frame with dt from the clock (virtual clock when none is set).
    void mainLoop();
    // One frame of exactly dt seconds.
    void step(double dt);
    // The same frame without drawing, for hosts that draw only when a frame
    // is looked at or its drawn state changed (Node::getDrawnStateGeneration).
    void update(double dt);
    // Virtual time that has passed in frames (excluding stopped periods).
    double getTotalTime() const { return totalTime_; }
    unsigned long getTotalFrames() const { return frames_; }

    // --- input (queued; dispatched at the next frame) ---------------------
    void queueTouchBegan(const Vec2& designPoint);
    void queueTouchMoved(const Vec2& designPoint);
    void queueTouchEnded(const Vec2& designPoint);
    // The touch ends without a release (the system took the gesture): its
    // claimers get onTouchCancelled, and nothing fires.
    void queueTouchCancelled(const Vec2& designPoint);
    void queueKeyReleased(KeyCode code);
    void queueKeyPressed(KeyCode code);

    // --- subsystems -----------------------------------------------------
    Scheduler* getScheduler() { return &scheduler_; }
    ActionManager* getActionManager() { return &actions_; }
    EventDispatcher* getEventDispatcher() { return &dispatcher_; }
    void setRenderer(Renderer* r) { renderer_ = r; }
    Renderer* getRenderer() const { return renderer_; }

private:
    Director() = default;
    struct InputEvent {
        enum Kind { TOUCH_BEGAN, TOUCH_MOVED, TOUCH_ENDED, TOUCH_CANCELLED, KEY_PRESSED, KEY_RELEASED } kind;
        Vec2 point;
        KeyCode key;
    };
    void setRunning(Scene* s);
    void updateFade(double dt);
    void advance(double dt, bool draw);

    Scene* running_ = nullptr;
    Scene* next_ = nullptr;
    float fadeTotal_ = 0.f;
    double fadeElapsed_ = 0.0;
    GLView* view_ = nullptr;
    double interval_ = 1.0 / 60.0;
    bool stats_ = false;
    bool animating_ = true;
    bool ended_ = false;
    std::unique_ptr<Clock> clock_;
    double totalTime_ = 0.0;
    unsigned long frames_ = 0;
    std::deque<InputEvent> input_;
    Scheduler scheduler_;
    ActionManager actions_;
    EventDispatcher dispatcher_;
    Renderer* renderer_ = nullptr;
};

}  // namespace engine
