// Window surface: an SDL2 window with a GLES2 context.
//
// The frame keeps the size the host asked for (the device size the app sees);
// when the display is smaller the window shows it scaled down, and mouse
// positions are mapped back to frame pixels.
//
// libSDL2 (and the sound, X11 and Wayland libraries it pulls in) is loaded
// only when a window is opened: headless runs and scripts never pay for it.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Log.h"
#include "engine/render/Surface.h"
#include "render/GLCheck.h"

namespace engine {

namespace {

// Share of the display's usable area a window may take.
constexpr float kMaxDisplayShare = 0.9f;

// The versioned name is the one a plain runtime install provides; the bare libSDL2.so usually
// comes only with development packages.
constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

// The SDL functions the window calls, looked up in the library once.
#define STORYHUB_SDL_FUNCTIONS(X) \
    X(SetHint)                    \
    X(InitSubSystem)              \
    X(QuitSubSystem)              \
    X(GetError)                   \
    X(GL_SetAttribute)            \
    X(GetDisplayUsableBounds)     \
    X(CreateWindow)               \
    X(DestroyWindow)              \
    X(GL_CreateContext)           \
    X(GL_GetProcAddress)          \
    X(GL_DeleteContext)           \
    X(GL_SetSwapInterval)         \
    X(GL_GetDrawableSize)         \
    X(GL_SwapWindow)              \
    X(GL_MakeCurrent)             \
    X(PollEvent)                  \
    X(GetWindowSize)

// One pointer per name in the list above, typed by decltype from SDL's own header: calls are
// checked against the real signatures, yet nothing here needs linking to SDL. A further SDL
// function only has to be added to the list.
struct SdlApi {
// NOLINTNEXTLINE(bugprone-macro-parentheses): name is a member's name, not an expression
#define STORYHUB_SDL_MEMBER(name) decltype(&::SDL_##name) name = nullptr;
    STORYHUB_SDL_FUNCTIONS(STORYHUB_SDL_MEMBER)
#undef STORYHUB_SDL_MEMBER
};

// The table, or nullptr (with one "SDL: " line the first time) when the
// library or one of its functions is missing. The library stays loaded.
const SdlApi* loadSdl() {
    static SdlApi api;
    // Runs once, on the first call, and a failure is remembered as well: later calls return
    // nullptr without trying or logging again.
    static const SdlApi* loaded = []() -> const SdlApi* {
        // RTLD_NOW resolves the library's symbols here, so an unresolved function fails the load
        // instead of a later call. RTLD_LOCAL keeps SDL's symbols from being used by libraries
        // loaded afterwards.
        void* lib = ::dlopen(kSdlLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            engine::log("SDL: cannot load %s: %s", kSdlLibrary, ::dlerror());
            return nullptr;
        }
#define STORYHUB_SDL_LOOKUP(name)                                                \
    api.name = reinterpret_cast<decltype(api.name)>(::dlsym(lib, "SDL_" #name)); \
    if (!api.name) {                                                             \
        engine::log("SDL: %s has no SDL_" #name, kSdlLibrary);                   \
        return nullptr;                                                          \
    }
        // For CreateWindow this looks up "SDL_CreateWindow" and fills api.CreateWindow. The first
        // name not found ends the lookup, so callers only ever get a table with every pointer set.
        STORYHUB_SDL_FUNCTIONS(STORYHUB_SDL_LOOKUP)
#undef STORYHUB_SDL_LOOKUP
        return &api;
    }();
    return loaded;
}

// Desktop keys standing in for device keys; Escape and Backspace both act as BACK. NONE makes
// translate() drop the event.
KeyCode keyFor(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK:
            return KeyCode::BACK;
        case SDLK_MENU:
        case SDLK_F1:
            return KeyCode::MENU;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::ENTER;
        case SDLK_SPACE:
            return KeyCode::SPACE;
        case SDLK_HOME:
            return KeyCode::HOME;
        case SDLK_LEFT:
            return KeyCode::LEFT;
        case SDLK_RIGHT:
            return KeyCode::RIGHT;
        case SDLK_UP:
            return KeyCode::UP;
        case SDLK_DOWN:
            return KeyCode::DOWN;
        case SDLK_VOLUMEUP:
            return KeyCode::VOLUME_UP;
        case SDLK_VOLUMEDOWN:
            return KeyCode::VOLUME_DOWN;
        case SDLK_a:
            return KeyCode::A;
        default:
            return KeyCode::NONE;
    }
}

// Owns the SDL window, its GL context and one use of SDL's video subsystem. The context can be
// lost and made again while the window stays. The frame size is fixed at construction; the window
// may be smaller.
class WindowSurface : public Surface {
public:
    WindowSurface(const SdlApi* sdl, int w, int h) : sdl_(sdl), frameW_(w), frameH_(h) {}
    ~WindowSurface() override {
        // Released in reverse order of creation. Each step is tested because open() may have
        // stopped at any point and leaves its cleanup to this destructor.
        if (context_) sdl_->GL_DeleteContext(context_);
        if (window_) sdl_->DestroyWindow(window_);
        if (videoUp_) sdl_->QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Call once, before anything that uses the window. The order matters: hints, video,
    // attributes, window, context, each relying on the ones before it.
    bool open(const std::string& title, const GLContextAttrs& a) {
        // GLES through EGL on X11 as well, like the off-screen surface.
        sdl_->SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        // With SDL's context made through EGL, findDamageSupport() can find the current EGL
        // display and surface; otherwise it finds none and frames are drawn whole.
        sdl_->SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
        if (sdl_->InitSubSystem(SDL_INIT_VIDEO) != 0) {
            engine::log("SDL: no display: %s", sdl_->GetError());
            return false;
        }
        videoUp_ = true;
        // Set before CreateWindow, since the window's pixel format is chosen from these values.
        // The bit sizes are minimums, so the window may have more.
        sdl_->GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        sdl_->GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        sdl_->GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        sdl_->GL_SetAttribute(SDL_GL_RED_SIZE, a.redBits);
        sdl_->GL_SetAttribute(SDL_GL_GREEN_SIZE, a.greenBits);
        sdl_->GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blueBits);
        sdl_->GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alphaBits);
        sdl_->GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depthBits);
        sdl_->GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencilBits);
        sdl_->GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

        int w = frameW_, h = frameH_;
        SDL_Rect usable;
        // If the display's bounds can't be read, the window simply takes the full frame size.
        if (sdl_->GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            // One factor for both sides keeps the frame's proportions, and the 1 stops small
            // frames from being enlarged. A 720x1280 frame on a usable 1920x1000 area gives min(1,
            // 2.4, 0.703), so the window is 506x900.
            const float fit = std::min({1.f, float(usable.w) * kMaxDisplayShare / float(w),
                                        float(usable.h) * kMaxDisplayShare / float(h)});
            // A very narrow frame could round to 0 when scaled down; a window needs at least one
            // pixel each way.
            w = std::max(1, int(std::lround(float(w) * fit)));
            h = std::max(1, int(std::lround(float(h) * fit)));
        }
        window_ = sdl_->CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        if (!window_) {
            engine::log("SDL: cannot open a %dx%d window: %s", w, h, sdl_->GetError());
            return false;
        }
        // Kept for createContext(), which compares it with what the window really has, also after
        // a lost context.
        stencilBits_ = a.stencilBits;
        return createContext();
    }

    // Unbinds the context before deleting it and keeps the window. The null context_ is what makes
    // restoreContext() build a new one.
    void loseContext() override {
        if (!context_) return;
        sdl_->GL_MakeCurrent(window_, nullptr);
        sdl_->GL_DeleteContext(context_);
        context_ = nullptr;
    }
    bool restoreContext() override { return context_ ? makeCurrent() : createContext(); }
    bool hasContext() const override { return context_ != nullptr; }

    // Partial frames need to know what the back buffer holds: its age
    // (EGL_EXT_buffer_age), or a swap that preserves it. Without either,
    // every frame is drawn whole.
    // Found again for each new context.
    void findDamageSupport() {
        // Cleared first so that nothing found for an earlier context survives the early return
        // below; bufferAge() then gives 0 and presentDamage() swaps the whole frame.
        bufferAgeQuery_ = preserved_ = false;
        swapWithDamage_ = nullptr;
        eglDisplay_ = eglGetCurrentDisplay();
        eglSurface_ = eglGetCurrentSurface(EGL_DRAW);
        if (eglDisplay_ == EGL_NO_DISPLAY || eglSurface_ == EGL_NO_SURFACE) return;
        const char* ext = eglQueryString(eglDisplay_, EGL_EXTENSIONS);
        // Matches whole names only, because one extension's name can begin another's:
        // EGL_KHR_image is also found inside EGL_KHR_image_base. After a partial match the search
        // goes on behind it.
        auto has = [ext](const char* name) {
            if (!ext) return false;
            const size_t n = std::strlen(name);
            for (const char* p = std::strstr(ext, name); p; p = std::strstr(p + n, name))
                if ((p == ext || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
            return false;
        };
        if (has("EGL_EXT_buffer_age")) {
            bufferAgeQuery_ = true;
        } else {
            // A preserving swap may only be asked for when the surface's config allows it. The
            // surface gives just the config's id, so the config itself is looked up by that id,
            // which matches at most one.
            EGLint config = 0, types = 0;
            eglQuerySurface(eglDisplay_, eglSurface_, EGL_CONFIG_ID, &config);
            const EGLint want[] = {EGL_CONFIG_ID, config, EGL_NONE};
            EGLConfig c = nullptr;
            EGLint count = 0;
            if (eglChooseConfig(eglDisplay_, want, &c, 1, &count) && count == 1 &&
                eglGetConfigAttrib(eglDisplay_, c, EGL_SURFACE_TYPE, &types) &&
                (types & EGL_SWAP_BEHAVIOR_PRESERVED_BIT) &&
                eglSurfaceAttrib(eglDisplay_, eglSurface_, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED))
                preserved_ = true;
        }
        // The extension list is checked first because eglGetProcAddress may return a pointer even
        // for a function the display does not support. Both variants take the same arguments, so
        // one pointer type serves.
        if (has("EGL_KHR_swap_buffers_with_damage"))
            swapWithDamage_ = reinterpret_cast<PFNEGLSWAPBUFFERSWITHDAMAGEKHRPROC>(
                eglGetProcAddress("eglSwapBuffersWithDamageKHR"));
        else if (has("EGL_EXT_swap_buffers_with_damage"))
            swapWithDamage_ = reinterpret_cast<PFNEGLSWAPBUFFERSWITHDAMAGEKHRPROC>(
                eglGetProcAddress("eglSwapBuffersWithDamageEXT"));
        // Reading the error resets it, so a failed probe above is not mistaken for the failure of
        // a later call.
        eglGetError();
    }

    // The drawable's size in pixels, asked anew each time; it is not the frame size when the
    // window was scaled down.
    int getWidth() const override {
        int w = 0, h = 0;
        sdl_->GL_GetDrawableSize(window_, &w, &h);
        return w;
    }
    int getHeight() const override {
        int w = 0, h = 0;
        sdl_->GL_GetDrawableSize(window_, &w, &h);
        return h;
    }
    bool hasGL() const override { return true; }
    const char* kind() const override { return "window"; }
    void present() override { sdl_->GL_SwapWindow(window_); }
    // The extension counts the rectangle from the surface's bottom left corner, and the values go
    // through unchanged. If the call is unavailable or fails, the whole window is swapped.
    void presentDamage(int x, int y, int width, int height) override {
        EGLint rect[4] = {x, y, width, height};
        if (!swapWithDamage_ || !swapWithDamage_(eglDisplay_, eglSurface_, rect, 1)) present();
    }
    // How many frames old the back buffer's content is: 1 means the last frame presented, 0 means
    // unknown, so nothing in it can be reused. A preserving swap always leaves the last frame
    // there.
    int bufferAge() override {
        if (preserved_) return 1;
        if (!bufferAgeQuery_) return 0;
        EGLint age = 0;
        if (!eglQuerySurface(eglDisplay_, eglSurface_, EGL_BUFFER_AGE_EXT, &age)) return 0;
        return int(age);
    }

    bool makeCurrent() override {
        if (!context_) return false;
        if (sdl_->GL_MakeCurrent(window_, context_) != 0) {
            engine::log("SDL: cannot make the window's context current: %s", sdl_->GetError());
            return false;
        }
        return true;
    }

    // Skips events that mean nothing here, so false means the queue is empty, not that one event
    // was ignored. Only the fields belonging to the event's type are written to `out`.
    bool pollEvent(SurfaceEvent& out) override {
        SDL_Event e;
        while (sdl_->PollEvent(&e)) {
            if (translate(e, out)) return true;
        }
        return false;
    }

private:
    // SDL gives mouse positions in window units, hence GetWindowSize and not the drawable's size.
    // With a 720x1280 frame in a 506x900 window, (253, 450) becomes (360, 640).
    Vec2 toFrame(int x, int y) const {
        int w = 0, h = 0;
        sdl_->GetWindowSize(window_, &w, &h);
        const float sx = w > 0 ? float(frameW_) / float(w) : 1.f;
        const float sy = h > 0 ? float(frameH_) / float(h) : 1.f;
        return Vec2(float(x) * sx, float(y) * sy);
    }

    // The window's GL attributes are still set from open().
    bool createContext() {
        // A debug context is tried first where wanted. If it is refused, context_ stays null and
        // the plain attempt below follows, with the flag already cleared.
        if (detail::kGLDebugOutput) {
            sdl_->GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_DEBUG_FLAG);
            context_ = sdl_->GL_CreateContext(window_);
            sdl_->GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
        }
        if (!context_) context_ = sdl_->GL_CreateContext(window_);
        if (!context_) {
            engine::log("SDL: no GLES2 context: %s", sdl_->GetError());
            return false;
        }
        // GL can be queried at once because SDL makes a new context current as it creates it. Too
        // few stencil bits are only logged; the window is still used.
        GLint stencil = 0;
        glGetIntegerv(GL_STENCIL_BITS, &stencil);
        if (stencil < stencilBits_)
            engine::log("SDL: the window has %d stencil bits; clipping may show", stencil);
        // Swaps wait for the display's refresh. The setting belongs to the current context, so it
        // is made for each new one; a refusal is ignored.
        sdl_->GL_SetSwapInterval(1);
        if (!makeCurrent()) return false;
        if (detail::kGLDebugOutput) detail::enableGLDebugOutput(sdl_->GL_GetProcAddress);
        // Needs the context current, as it starts from the current EGL display and surface.
        findDamageSupport();
        return true;
    }

    // Returns false, with `out` untouched, for events the engine has no use for.
    bool translate(const SDL_Event& e, SurfaceEvent& out) {
        using T = SurfaceEvent::Type;
        switch (e.type) {
            case SDL_QUIT:
                out.type = T::QUIT;
                return true;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button != SDL_BUTTON_LEFT) return false;
                // Moves and releases are passed on only while this is set, so neither reaches the
                // engine without a TOUCH_BEGAN before it.
                pressed_ = true;
                out.type = T::TOUCH_BEGAN;
                out.pixel = toFrame(e.button.x, e.button.y);
                return true;
            case SDL_MOUSEMOTION:
                // Only a drag is a finger: motion with the button up is hover.
                if (!pressed_ || !(e.motion.state & SDL_BUTTON_LMASK)) return false;
                out.type = T::TOUCH_MOVED;
                out.pixel = toFrame(e.motion.x, e.motion.y);
                return true;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button != SDL_BUTTON_LEFT || !pressed_) return false;
                pressed_ = false;
                out.type = T::TOUCH_ENDED;
                out.pixel = toFrame(e.button.x, e.button.y);
                return true;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // A held key gives one KEY_PRESSED, not a stream of them.
                if (e.key.repeat) return false;
                KeyCode k = keyFor(e.key.keysym.sym);
                if (k == KeyCode::NONE) return false;
                out.type = e.type == SDL_KEYDOWN ? T::KEY_PRESSED : T::KEY_RELEASED;
                out.key = k;
                return true;
            }
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    out.type = T::FOCUS_LOST;
                    return true;
                }
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    out.type = T::FOCUS_GAINED;
                    return true;
                }
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    out.type = T::EXPOSED;
                    return true;
                }
                // SDL normally also sends SDL_QUIT when its last window is closed, so a single
                // close can yield two QUIT events.
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    out.type = T::QUIT;
                    return true;
                }
                return false;
            default:
                return false;
        }
    }

    // Points to loadSdl()'s static table; not owned, and valid for as long as the surface lives.
    const SdlApi* sdl_;
    int frameW_, frameH_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    int stencilBits_ = 0;
    bool videoUp_ = false;
    bool pressed_ = false;
    EGLDisplay eglDisplay_ = EGL_NO_DISPLAY;
    EGLSurface eglSurface_ = EGL_NO_SURFACE;
    bool bufferAgeQuery_ = false;
    bool preserved_ = false;
    PFNEGLSWAPBUFFERSWITHDAMAGEKHRPROC swapWithDamage_ = nullptr;
};

}  // namespace

std::unique_ptr<Surface> createWindowSurface(const std::string& title, int width, int height,
                                             const GLContextAttrs& attrs) {
    // open() divides by both sizes to fit the window, so they must be positive.
    if (width <= 0 || height <= 0) {
        engine::log("SDL: bad window size %dx%d", width, height);
        return nullptr;
    }
    const SdlApi* sdl = loadSdl();
    if (!sdl) return nullptr;
    auto s = std::make_unique<WindowSurface>(sdl, width, height);
    // On failure the surface is destroyed here, which releases whatever open() had already
    // acquired.
    if (!s->open(title, attrs)) return nullptr;
    return s;
}

}  // namespace engine
