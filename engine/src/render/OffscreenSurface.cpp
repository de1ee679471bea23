// Off-screen surface: EGL on Mesa's surfaceless platform, no display or GPU
// needed. Draws into a pbuffer; where the driver has no pbuffer config, into
// a framebuffer object on a surfaceless context.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "engine/Log.h"
#include "engine/render/Surface.h"
#include "render/GLCheck.h"

namespace engine {

namespace {

// One EGL display for every off-screen surface of the process; terminated
// when the last surface goes.
struct EglDisplay {
    EGLDisplay display = EGL_NO_DISPLAY;
    // Surfaces now holding the display. While it is 0, display is EGL_NO_DISPLAY and the next
    // acquire initialises EGL afresh.
    int users = 0;
    bool debugContexts = false;  // EGL 1.5: EGL_CONTEXT_OPENGL_DEBUG

    // The first caller looks up and initialises the display; later ones only raise the count. Each
    // successful call is paired with one releaseOne, and a failed call must not be, since it
    // counted nothing.
    EGLDisplay acquire() {
        if (users > 0) {
            ++users;
            return display;
        }
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) {
            engine::log("EGL: eglGetPlatformDisplayEXT is missing; no off-screen rendering");
            return EGL_NO_DISPLAY;
        }
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor)) {
            engine::log("EGL: no surfaceless display (error 0x%04x)", unsigned(eglGetError()));
            return EGL_NO_DISPLAY;
        }
        // Stored only once eglInitialize has succeeded, so a failure above leaves the count at 0
        // and a later surface tries again from the start.
        display = d;
        users = 1;
        // Version 1.4 gives false; 1.5 and 2.0 give true.
        debugContexts = major > 1 || (major == 1 && minor >= 5);
        return display;
    }

    // With two surfaces open the first call leaves the count at 1 and the display running; the
    // second terminates it. At 0 the call does nothing.
    void releaseOne() {
        if (users > 0 && --users == 0) {
            eglTerminate(display);
            display = EGL_NO_DISPLAY;
        }
    }
};

EglDisplay& sharedDisplay() {
    static EglDisplay d;
    return d;
}

void* eglProc(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

class OffscreenSurface final : public Surface {
public:
    OffscreenSurface(int w, int h) : width_(w), height_(h) {}
    // display_ is set only by a successful acquire, so the early return keeps the count balanced.
    // The context goes before releaseOne, which may terminate the display it belongs to.
    ~OffscreenSurface() override {
        if (display_ == EGL_NO_DISPLAY) return;
        // Deleting GL objects needs their own context current. After loseContext fbo_ is 0 and
        // this step is skipped.
        if (fbo_ && makeCurrent()) {
            glDeleteFramebuffers(1, &fbo_);
            glDeleteRenderbuffers(1, &colour_);
            glDeleteRenderbuffers(1, &depthStencil_);
        }
        destroyContext();
        sharedDisplay().releaseOne();
    }

    // On failure display_ and whatever was created stay set; the destructor frees them and gives
    // the display back.
    bool open(const GLContextAttrs& a) {
        display_ = sharedDisplay().acquire();
        if (display_ == EGL_NO_DISPLAY) return false;
        attrs_ = a;
        return createContext();
    }

    // The display stays acquired and attrs_ stays filled in, which is what restoreContext builds
    // from.
    void loseContext() override { destroyContext(); }
    bool restoreContext() override {
        if (context_ != EGL_NO_CONTEXT) return makeCurrent();
        if (display_ == EGL_NO_DISPLAY) return false;
        if (createContext()) return true;
        // Clears a half-made context, which hasContext would otherwise report as usable, and lets
        // the next attempt start from empty handles.
        destroyContext();
        return false;
    }
    bool hasContext() const override { return context_ != EGL_NO_CONTEXT; }

    int getWidth() const override { return width_; }
    int getHeight() const override { return height_; }
    bool hasGL() const override { return true; }
    const char* kind() const override { return "offscreen"; }
    // There is no window to swap to; glFinish returns once all the drawing issued has completed.
    void present() override { glFinish(); }
    // One buffer, which keeps what was drawn (a new context starts with
    // nothing kept: the renderer forgets its target when it loses its objects).
    int bufferAge() override { return hasContext() ? 1 : 0; }

    bool makeCurrent() override {
        if (context_ == EGL_NO_CONTEXT) return false;
        // In framebuffer mode surface_ is EGL_NO_SURFACE, which binds the context without any
        // surface.
        if (!eglMakeCurrent(display_, surface_, surface_, context_)) {
            engine::log("EGL: cannot make the off-screen context current (error 0x%04x)",
                        unsigned(eglGetError()));
            return false;
        }
        // A context without a surface has no default framebuffer to draw into, so ours is bound
        // again each time. With a pbuffer fbo_ is 0 and the binding is left alone.
        if (fbo_) glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        return true;
    }

private:
    // A GLES2 context of the attributes asked for, on a pbuffer of the
    // surface's size or, where there is none, on a framebuffer of our own.
    bool createContext() {
        const GLContextAttrs& a = attrs_;
        eglBindAPI(EGL_OPENGL_ES_API);
        const EGLint contextAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        EGLConfig config = nullptr;
        if (chooseConfig(a, EGL_PBUFFER_BIT, config)) {
            const EGLint pbufferAttrs[] = {EGL_WIDTH, width_, EGL_HEIGHT, height_, EGL_NONE};
            surface_ = eglCreatePbufferSurface(display_, config, pbufferAttrs);
        }
        // Reached with no surface either because no pbuffer config matched or because creating the
        // pbuffer failed. A surface type of 0 demands no kind of surface, so configs without
        // pbuffer support match too.
        if (surface_ == EGL_NO_SURFACE && !chooseConfig(a, 0, config)) {
            engine::log("EGL: no GLES2 config with RGBA %d%d%d%d, depth %d, stencil %d", a.redBits,
                        a.greenBits, a.blueBits, a.alphaBits, a.depthBits, a.stencilBits);
            return false;
        }
        if (detail::kGLDebugOutput && sharedDisplay().debugContexts) {
            const EGLint debugAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_CONTEXT_OPENGL_DEBUG, EGL_TRUE,
                                         EGL_NONE};
            context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, debugAttrs);
        }
        // Also the fallback when the driver refuses a debug context. Callers enter with context_
        // empty, so without debug output this is the first attempt.
        if (context_ == EGL_NO_CONTEXT)
            context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttrs);
        if (context_ == EGL_NO_CONTEXT) {
            engine::log("EGL: cannot create a GLES2 context (error 0x%04x)", unsigned(eglGetError()));
            return false;
        }
        if (!makeCurrent()) return false;
        if (detail::kGLDebugOutput) detail::enableGLDebugOutput(eglProc);
        if (surface_ == EGL_NO_SURFACE) return createFramebuffer();
        return true;
    }

    // The framebuffer's objects go with the context.
    void destroyContext() {
        if (display_ == EGL_NO_DISPLAY) return;
        // EGL puts off destroying a context or surface that is still current, so both are unbound
        // first.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
        if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
        context_ = EGL_NO_CONTEXT;
        surface_ = EGL_NO_SURFACE;
        // These names meant something only in the old context. Left set, makeCurrent would bind a
        // stale name in the next one.
        fbo_ = colour_ = depthStencil_ = 0;
    }

    bool chooseConfig(const GLContextAttrs& a, EGLint surfaceType, EGLConfig& out) {
        const EGLint attrs[] = {EGL_SURFACE_TYPE, surfaceType, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                EGL_RED_SIZE,     a.redBits,   EGL_GREEN_SIZE,      a.greenBits,
                                EGL_BLUE_SIZE,    a.blueBits,  EGL_ALPHA_SIZE,      a.alphaBits,
                                EGL_DEPTH_SIZE,   a.depthBits, EGL_STENCIL_SIZE,    a.stencilBits,
                                EGL_NONE};
        EGLint count = 0;
        // The bit sizes are minimums: asking for 16 depth bits may give 24. eglChooseConfig also
        // succeeds when nothing matches, hence the test of count.
        return eglChooseConfig(display_, attrs, &out, 1, &count) && count > 0;
    }

    // Surfaceless context: colour and depth-stencil renderbuffers of our own.
    bool createFramebuffer() {
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glGenRenderbuffers(1, &colour_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        glGenRenderbuffers(1, &depthStencil_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width_, height_);
        // One packed renderbuffer serves both attachment points, as GLES2 has no combined
        // depth-stencil attachment.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            engine::log("EGL: off-screen framebuffer %dx%d incomplete (0x%04x)", width_, height_,
                        unsigned(status));
            return false;
        }
        return true;
    }

    int width_, height_;
    // Kept from open so that restoreContext asks for the same kind of config.
    GLContextAttrs attrs_;
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLSurface surface_ = EGL_NO_SURFACE;
    EGLContext context_ = EGL_NO_CONTEXT;
    GLuint fbo_ = 0, colour_ = 0, depthStencil_ = 0;
};

}  // namespace

std::unique_ptr<Surface> createOffscreenSurface(int width, int height, const GLContextAttrs& attrs) {
    if (width <= 0 || height <= 0) {
        engine::log("EGL: bad off-screen size %dx%d", width, height);
        return nullptr;
    }
    auto s = std::make_unique<OffscreenSurface>(width, height);
    // Returning here destroys the surface, and its destructor undoes what open had managed. On
    // success the new context is left current on the calling thread.
    if (!s->open(attrs)) return nullptr;
    return s;
}

}  // namespace engine
