// libSDL2 is loaded when a window is asked for, never by runs without one.
#include <gtest/gtest.h>
#include <link.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "engine/Log.h"
#include "engine/render/Surface.h"

namespace {

bool sdlLoaded() {
    bool found = false;
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "libSDL2")) *static_cast<bool*>(out) = true;
            return 0;
        },
        &found);
    return found;
}

TEST(WindowLibrary, IsLoadedOnlyWhenAWindowIsAskedFor) {
    EXPECT_FALSE(sdlLoaded()) << "libSDL2 came in with the program";
    {
        auto surface = engine::createNullSurface(64, 32);
        ASSERT_NE(surface, nullptr);
        auto offscreen = engine::createOffscreenSurface(64, 32, engine::GLContextAttrs());
        (void)offscreen;  // may be missing on a machine without EGL; either way no SDL
    }
    EXPECT_FALSE(sdlLoaded()) << "a surface without a window loaded libSDL2";

    // A video driver that does not exist: the window fails with its line, and
    // the library it needed is in.
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    engine::LogCapture log;
    auto window = engine::createWindowSurface("test", 64, 32, engine::GLContextAttrs());
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(log.countContaining("SDL: "), 1u);
    EXPECT_TRUE(sdlLoaded());
}

}  // namespace
