// The surface without GL: the host's no-render mode (scene graph, layout,
// input and time only).
#include "engine/render/Surface.h"

namespace engine {

namespace {

class NullSurface : public Surface {
public:
    NullSurface(int w, int h) : width_(w), height_(h) {}
    int getWidth() const override { return width_; }
    int getHeight() const override { return height_; }
    bool hasGL() const override { return false; }
    bool makeCurrent() override { return false; }
    void present() override {}
    const char* kind() const override { return "none"; }

private:
    int width_, height_;
};

}  // namespace

std::unique_ptr<Surface> createNullSurface(int width, int height) {
    return std::make_unique<NullSurface>(width, height);
}

}  // namespace engine
