// Surfaces: where the GLES2 renderer draws.
//
// Three backends behind one interface: an off-screen surface (EGL on Mesa's
// software rasteriser, no display or GPU needed), an SDL2 window with a GLES2
// context, and a surface without GL at all (the host's no-render mode). A
// surface's GL context is current on the thread that created it; create,
// draw and destroy it on the main thread.
#pragma once

#include <memory>
#include <string>

#include "engine/Event.h"
#include "engine/GLView.h"
#include "engine/Types.h"

namespace engine {

// Input and window events of a window surface. Pixels are in the frame's
// pixels (the GLView frame size), origin at the top left, even when the
// window on the screen was made smaller to fit the display.
struct SurfaceEvent {
    enum class Type {
        TOUCH_BEGAN,
        TOUCH_MOVED,
        TOUCH_ENDED,
        KEY_PRESSED,
        KEY_RELEASED,
        FOCUS_LOST,
        FOCUS_GAINED,
        // The window's picture was lost (uncovered, resized): draw it again.
        EXPOSED,
        QUIT,
    };
    Type type = Type::QUIT;
    Vec2 pixel;
    KeyCode key = KeyCode::NONE;
};

class Surface {
public:
    virtual ~Surface() = default;
    // Size of the drawable in pixels (what a frame read-back returns).
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
    // False for the surface without GL: nothing may be drawn on it.
    virtual bool hasGL() const = 0;
    virtual bool makeCurrent() = 0;
    // Shows the drawn frame: a window swaps its buffers, off-screen does nothing.
    virtual void present() = 0;
    // The same, telling the display that only these pixels changed (origin
    // at the bottom left, as GL counts them); where it cannot be told, the
    // frame is shown as by present().
    virtual void presentDamage(int x, int y, int width, int height) {
        (void)x, (void)y, (void)width, (void)height;
        present();
    }
    // How many frames ago the pixels of the buffer drawn next were drawn: 1
    // when it keeps the last frame (off-screen, a preserved back buffer), n
    // for a swap chain's buffer last drawn n frames ago, 0 when that is not
    // known (then every frame must be drawn whole).
    virtual int bufferAge() { return 0; }
    // The GL context and its drawable destroyed, and made again, as a phone
    // does when the app goes to the background and comes back: every GL
    // object goes with the context (tell the renderer: dropGLObjects). While
    // it is lost, makeCurrent() fails and nothing may be drawn; a window
    // stays open. restoreContext() makes a context as the first one was
    // made and makes it current; false, with one line, when it cannot.
    // Surfaces without GL have nothing to lose.
    virtual void loseContext() {}
    virtual bool restoreContext() { return true; }
    virtual bool hasContext() const { return hasGL(); }
    // Next pending event, if any (only windows have events).
    virtual bool pollEvent(SurfaceEvent& out) {
        (void)out;
        return false;
    }
    // "offscreen", "window" or "none", for log lines.
    virtual const char* kind() const = 0;
};

// Off-screen surface of exactly width x height pixels. Null, with one
// "EGL: " console line, when no EGL display or context can be had.
std::unique_ptr<Surface> createOffscreenSurface(int width, int height, const GLContextAttrs& attrs);

// Window showing a frame of width x height pixels; the window itself is made
// smaller (same shape) when the display cannot hold it. Null, with one
// "SDL: " console line, when there is no display or no GLES2 context.
std::unique_ptr<Surface> createWindowSurface(const std::string& title, int width, int height,
                                             const GLContextAttrs& attrs);

// The backend without GL: a size and nothing else.
std::unique_ptr<Surface> createNullSurface(int width, int height);

}  // namespace engine
