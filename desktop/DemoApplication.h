// DemoApplication: a small built-in scene hub runs while the app is not
// linked in. It shows every kind of thing the renderer draws (pictures,
// text, a rounded clip, a scrolling strip, polygons) and ends on the back key.
#pragma once

#include "engine/Application.h"

namespace desktop {

class DemoApplication : public engine::Application {
public:
    static constexpr float kDesignWidth = 750.f;
    static constexpr float kDesignHeight = 1334.f;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

}  // namespace desktop
