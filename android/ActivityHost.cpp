// ActivityHost: launch at the first size, frames, input, pause and resume,
// and the GL context made again whenever the surface view makes a new one.
#include "ActivityHost.h"

#include <EGL/egl.h>

#include <cmath>

#include "HubApplication.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/UserDefault.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Surface.h"
#include "scene/SceneDump.h"
#include "scene/SceneQuery.h"
#include "scene/VirtualStamps.h"

namespace phone {

namespace {

// Used in virtual time only: the clock built in launch() and each drawFrame() step share this
// value, so 60 frames make one second of app time.
constexpr double kFrameSeconds = 1.0 / 60.0;

// Keys outside this table become NONE, which keyEvent() neither queues nor claims.
engine::KeyCode engineKey(int code) {
    switch (code) {
        case KEYCODE_BACK:
            return engine::KeyCode::BACK;
        case KEYCODE_MENU:
            return engine::KeyCode::MENU;
        case KEYCODE_ENTER:
            return engine::KeyCode::ENTER;
        case KEYCODE_SPACE:
            return engine::KeyCode::SPACE;
        case KEYCODE_HOME:
            return engine::KeyCode::HOME;
        case KEYCODE_DPAD_LEFT:
            return engine::KeyCode::LEFT;
        case KEYCODE_DPAD_RIGHT:
            return engine::KeyCode::RIGHT;
        case KEYCODE_DPAD_UP:
            return engine::KeyCode::UP;
        case KEYCODE_DPAD_DOWN:
            return engine::KeyCode::DOWN;
        case KEYCODE_VOLUME_UP:
            return engine::KeyCode::VOLUME_UP;
        case KEYCODE_VOLUME_DOWN:
            return engine::KeyCode::VOLUME_DOWN;
        case KEYCODE_A:
            return engine::KeyCode::A;
        default:
            return engine::KeyCode::NONE;
    }
}

// Whether the platform's current draw surface keeps its pixels across a
// swap; a surface that does not must be drawn whole every frame.
bool currentSurfacePreserved() {
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    // A missing display, a missing surface or a failed query also counts as not preserved. That
    // costs a full redraw each frame but cannot leave stale pixels on screen.
    EGLint behaviour = EGL_BUFFER_DESTROYED;
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE) return false;
    if (!eglQuerySurface(display, surface, EGL_SWAP_BEHAVIOR, &behaviour)) return false;
    return behaviour == EGL_BUFFER_PRESERVED;
}

}  // namespace

ActivityHost::ActivityHost() = default;

ActivityHost::~ActivityHost() { destroy(); }

ActivityHost& ActivityHost::instance() {
    // Never destroyed: the JVM may still call in while the process exits.
    static ActivityHost* host = new ActivityHost();
    return *host;
}

// Only stores the paths. launch() reads them, so they must be set before the first
// surfaceChanged() with a usable size. An empty path leaves the file utilities' own setting in
// place.
void ActivityHost::setPaths(const std::string& assets, const std::string& writable) {
    assets_ = assets;
    writable_ = writable;
}

// Call before launch(), which picks the clock by this flag, while drawFrame() checks the flag
// every frame; the two have to agree.
void ActivityHost::useVirtualTime() {
    virtualTime_ = true;
    desktop::stampDebugRecordsOnTheVirtualClock();
}

void ActivityHost::surfaceCreated() {
    // Who owns the context is settled once, at the first call: with none current on this thread,
    // the host draws into an off-screen surface of its own, created in launch().
    if (!contextSeen_) {
        contextSeen_ = true;
        ownsContext_ = eglGetCurrentContext() == EGL_NO_CONTEXT;
        if (ownsContext_) engine::log("ACTIVITY: no GL context on the GL thread; drawing off-screen");
    }
    // A new surface holds none of the app's pixels, so the next drawn frame must be a whole one
    // even if nothing in the scene changed.
    fresh_ = true;
    if (!launched_) return;
    // A new context: the old one's objects are gone with it.
    engine::log("ACTIVITY: a new GL context; pictures, labels and programs are made again");
    // The renderer lets go of the old objects before the off-screen context is replaced, and makes
    // them again only once a context is current.
    renderer_->dropGLObjects();
    if (own_) {
        own_->loseContext();
        if (!own_->restoreContext()) engine::log("ACTIVITY: the off-screen context cannot be made again");
    }
    if (makeCurrent()) renderer_->remakeGLObjects();
}

void ActivityHost::surfaceChanged(int width, int height) {
    if (width <= 0 || height <= 0) {
        engine::log("ACTIVITY: a surface of %dx%d is not drawn on", width, height);
        return;
    }
    // launch() reads ownsContext_, so it has to be settled first even when this is the host's
    // first call.
    if (!contextSeen_) surfaceCreated();
    if (!launched_) {
        if (!launch(width, height)) ended_ = true;
        return;
    }
    fresh_ = true;
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    if (own_) {
        renderer_->dropGLObjects();
        own_.reset();
        own_ = engine::createOffscreenSurface(width, height, engine::GLView::getGLContextAttrs());
    }
    // The layout keeps the size it launched with; touches and pixels follow the window.
    if (engine::GLView* view = engine::Director::getInstance()->getOpenGLView())
        view->setFrameSize(engine::Size(float(width), float(height)));
    renderer_->setViewportSize(width, height);
}

// Runs from surfaceChanged() while launched_ is false. Paths come first so that the settings store
// opens in the right folder; the view and clock are in place before run() starts the app. A folder
// that fails is logged and the launch goes on.
bool ActivityHost::launch(int width, int height) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setAppName("storyhub");
    std::string error;
    if (!assets_.empty() && !files->useAssets(assets_, error)) engine::log("ACTIVITY: %s", error.c_str());
    if (!writable_.empty()) {
        if (!files->createDirectory(writable_))
            engine::log("ACTIVITY: the writable folder %s cannot be created", writable_.c_str());
        files->setWritablePath(writable_);
    }
    // The settings store reads the writable folder's file.
    engine::UserDefault::destroyInstance();
    width_ = width;
    height_ = height;
    engine::Director* d = engine::Director::getInstance();
    d->setOpenGLView(engine::GLView::create("storyhub", engine::Size(float(width), float(height))));
    if (virtualTime_) {
        d->setClock(std::make_unique<engine::VirtualClock>(kFrameSeconds));
    } else {
        d->setClock(std::make_unique<engine::RealClock>());
    }
    app_ = std::make_unique<HubApplication>();
    // The off-screen surface needs the GL attributes passed in here, so it cannot be made earlier.
    // The size is captured by reference, so this function must not be kept beyond launch().
    const int status = app_->run([&](const engine::GLContextAttrs& attrs) {
        if (ownsContext_) {
            own_ = engine::createOffscreenSurface(width, height, attrs);
            if (!own_) return false;
        }
        // The host's own surface counts as preserved, which lets drawFrame() skip unchanged
        // frames. Otherwise EGL is asked, which needs the platform's context current on this
        // thread.
        preserved_ = ownsContext_ || currentSurfacePreserved();
        renderer_ = std::make_unique<engine::GLRenderer>();
        renderer_->setViewportSize(width, height);
        return true;
    });
    // Set whatever the status, so that destroy() also tears down a launch that failed.
    launched_ = true;
    if (status != 0) {
        engine::log("ACTIVITY: the app did not launch");
        return false;
    }
    return true;
}

// Without own_, this is true only when the platform supplies the context, which is expected to be
// current on this thread already. With own_, it fails from pause() until surfaceCreated() has
// restored the context.
bool ActivityHost::makeCurrent() {
    if (!own_) return !ownsContext_;
    return own_->hasContext() && own_->makeCurrent();
}

// The result says whether the app goes on, not whether anything was drawn: it is false once the
// app has ended, but true before launch, while paused and without a context. The director is
// updated before the paused check, so pausing here stops only the drawing.
bool ActivityHost::drawFrame() {
    if (ended_) return false;
    if (!launched_) return true;
    engine::Director* d = engine::Director::getInstance();
    if (virtualTime_) {
        engine::HttpClient::getInstance()->awaitVirtualFrame();
        d->update(kFrameSeconds);
    } else {
        d->update(d->getClock()->frameDelta());
    }
    if (d->isEnded()) {
        ended_ = true;
        return false;
    }
    engine::GLView* view = d->getOpenGLView();
    if (paused_ || !view || !makeCurrent()) return true;
    // Read after the update but before drawing, so a change made during the draw leaves the stored
    // value behind and is noticed on the next frame.
    const uint64_t generation = engine::Node::getDrawnStateGeneration();
    // A fresh or unpreserved surface gets the whole scene. A preserved one is handed to the
    // renderer only when the generation moved: with 41 stored and 41 read, nothing is drawn and
    // the old pixels stand.
    if (fresh_ || !preserved_) {
        renderer_->drawScene(d->getRunningScene(), *view);
    } else if (generation != drawnGeneration_) {
        renderer_->drawSceneIfChanged(d->getRunningScene(), *view);
    }
    drawnGeneration_ = generation;
    fresh_ = false;
    return true;
}

engine::Vec2 ActivityHost::toDesign(float x, float y) const {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    return view ? view->windowToDesign(engine::Vec2(x, y)) : engine::Vec2(x, y);
}

// One finger is followed at a time; finger_ holds its id, or -1 when none is down. With finger 0
// down, finger 1's press, moves and lift are ignored. If 0 lifts first, finger 1 stays ignored
// until it is pressed anew.
void ActivityHost::touchesBegin(int id, float x, float y) {
    if (!launched_ || finger_ >= 0) return;
    finger_ = id;
    engine::Director::getInstance()->queueTouchBegan(toDesign(x, y));
}

void ActivityHost::touchesMove(const std::vector<Pointer>& pointers) {
    for (const Pointer& p : pointers) {
        if (p.id != finger_) continue;
        engine::Director::getInstance()->queueTouchMoved(toDesign(p.x, p.y));
    }
}

void ActivityHost::touchesEnd(int id, float x, float y) {
    if (id != finger_) return;
    finger_ = -1;
    engine::Director::getInstance()->queueTouchEnded(toDesign(x, y));
}

// Of the pointers listed, only the followed finger is cancelled; clearing finger_ lets the next
// press start a new touch.
void ActivityHost::touchesCancel(const std::vector<Pointer>& pointers) {
    for (const Pointer& p : pointers) {
        if (p.id != finger_) continue;
        finger_ = -1;
        engine::Director::getInstance()->queueTouchCancelled(toDesign(p.x, p.y));
    }
}

// Queuing and claiming are separate: a volume key is queued for the director yet returns false,
// while an unmapped key, or any key before launch, is not queued at all.
bool ActivityHost::keyEvent(int androidKeyCode, bool pressed) {
    const engine::KeyCode key = engineKey(androidKeyCode);
    if (!launched_ || key == engine::KeyCode::NONE) return false;
    engine::Director* d = engine::Director::getInstance();
    if (pressed) {
        d->queueKeyPressed(key);
    } else {
        d->queueKeyReleased(key);
    }
    // Only these mean something to the app; the system keeps the others
    // (the volume keys still set the volume).
    return key == engine::KeyCode::BACK || key == engine::KeyCode::MENU;
}

// Repeated calls do nothing, so the app gets one enterBackground() for each enterForeground().
void ActivityHost::pause() {
    if (!launched_ || paused_) return;
    paused_ = true;
    app_->enterBackground();
    // The surface view destroys its context now; the host's own goes too.
    if (own_) {
        renderer_->dropGLObjects();
        own_->loseContext();
    }
}

// Only the app is woken here. An off-screen context lost in pause() comes back through
// surfaceCreated(); until then frames are updated but not drawn.
void ActivityHost::resume() {
    if (!launched_ || !paused_) return;
    paused_ = false;
    app_->enterForeground();
}

// The scene goes first, while the app and renderer still exist, and the renderer goes before the
// surface its objects live on. Clearing launched_ makes a second call, such as the destructor's
// after an explicit one, do nothing.
void ActivityHost::destroy() {
    if (!launched_) return;
    engine::Director::reset();
    // Joins the HTTP worker: no completion outlives the app.
    engine::HttpClient::destroyInstance();
    engine::PoolManager::drain();
    // GL objects can be deleted only with a context current; without one, the renderer lets go of
    // them before it is destroyed.
    if (renderer_ && !makeCurrent()) renderer_->dropGLObjects();
    renderer_.reset();
    own_.reset();
    app_.reset();
    launched_ = false;
    ended_ = true;
}

// Returns an empty string on success and the reason otherwise. The scene is drawn whole first, so
// the picture shows its present state rather than the last frame, and no update runs, so app time
// does not move.
std::string ActivityHost::screenshot(const std::string& path) {
    if (!launched_) return "screenshot before the app has a surface";
    if (paused_ || !makeCurrent()) return "screenshot: the app is in the background (its GL context is gone)";
    engine::Director* d = engine::Director::getInstance();
    renderer_->drawScene(d->getRunningScene(), *d->getOpenGLView());
    // The frame on the surface is this one now.
    fresh_ = false;
    drawnGeneration_ = engine::Node::getDrawnStateGeneration();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!renderer_->readPixels(rgba, w, h)) return "screenshot: the frame cannot be read back";
    if (!engine::writePng(path, rgba, w, h)) return "cannot write " + path;
    return "";
}

std::string ActivityHost::dumpScene(const std::string& path) {
    std::string error;
    if (!desktop::writeSceneDump(engine::Director::getInstance(), path, error)) return error;
    return "";
}

// The reverse of toDesign(). On false, pixel is left as it was.
bool ActivityHost::pixelFor(engine::Vec2 design, engine::Vec2& pixel) const {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!launched_ || !view) return false;
    pixel = view->designToWindow(design);
    // Mapped back, the nearest float may miss the point by a rounding: of
    // its neighbours, the one that lands nearest (exactly, where one does)
    // is taken, so that a script's points reach the app as hub sends them
    // wherever the pixels are fine enough.
    auto nearest = [&](float& p, float want, bool isX) {
        auto miss = [&](float candidate) {
            const engine::Vec2 back = view->windowToDesign(isX ? engine::Vec2(candidate, pixel.y)
                                                               : engine::Vec2(pixel.x, candidate));
            return std::fabs((isX ? back.x : back.y) - want);
        };
        // low and high walk outwards one float at a time, at most four steps each way, stopping at
        // an exact hit. Near 700, neighbouring floats are about 0.00006 apart, so the search
        // reaches about 0.00024 of a pixel to either side. Only a smaller miss replaces best, so a
        // tie keeps the candidate found first.
        float best = p, low = p, high = p;
        for (int step = 0; step < 4 && miss(best) > 0.f; ++step) {
            low = std::nextafter(low, -INFINITY);
            high = std::nextafter(high, INFINITY);
            for (float candidate : {low, high})
                if (miss(candidate) < miss(best)) best = candidate;
        }
        p = best;
    };
    // x is settled first, and the search for y then maps back with the chosen x.
    nearest(pixel.x, design.x, true);
    nearest(pixel.y, design.y, false);
    return true;
}

// No search is made before launch, and centre is written only when a node is found.
bool ActivityHost::findNode(const desktop::NodeAim& aim, engine::Vec2& centre) const {
    engine::Node* node = launched_ ? desktop::findShownNode(aim) : nullptr;
    if (!node) return false;
    centre = desktop::nodeCentre(node);
    return true;
}

}  // namespace phone
