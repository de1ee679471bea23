// The GL view: window size, design resolution and input mapping.
//
// With a design resolution set (exact fit: x and y stretched independently),
// Director::getWinSize() reports the design size. Window pixels have their
// origin at the top left (as windowing systems give them); design points have
// theirs at the bottom left.
#pragma once

#include <string>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
    int depthBits = 24, stencilBits = 8;
};

enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL, FIXED_HEIGHT, FIXED_WIDTH, UNKNOWN };

class GLView : public Ref {
public:
    // A view of the given window size in pixels (the host's surface).
    static GLView* create(const std::string& name, const Size& frameSize = Size(1080, 1920));
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    const std::string& getViewName() const { return name_; }
    void setFrameSize(const Size& s) { frame_ = s; }
    const Size& getFrameSize() const { return frame_; }

    // Only EXACT_FIT is implemented; other policies are treated as EXACT_FIT
    // with one "GLVIEW: " line.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    bool hasDesignResolution() const { return hasDesign_; }
    // The design size, or the frame size when none is set.
    Size getDesignResolutionSize() const;
    float getScaleX() const;
    float getScaleY() const;

    // Window pixel (origin top left) to design point (origin bottom left),
    // and back.
    Vec2 windowToDesign(const Vec2& pixel) const;
    Vec2 designToWindow(const Vec2& point) const;

    // Hosts that can end (a window) read this after Director::end().
    void end() { ended_ = true; }
    bool isEnded() const { return ended_; }

protected:
    GLView() = default;

private:
    std::string name_;
    Size frame_;
    Size design_;
    bool hasDesign_ = false;
    bool ended_ = false;
};

}  // namespace engine
