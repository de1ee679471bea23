// The one application object: launch, background and foreground.
//
// Launch classifies the window by its height-to-width ratio, which fixes the
// design size and the UI folder every screen takes its pictures from, loads
// the catalogue, advances the second rate prompt's counter, restarts the
// debug log files and runs the home scene.
#pragma once

#include "engine/Application.h"
#include "engine/Types.h"

class HubApplication : public engine::Application {
public:
    HubApplication();
    ~HubApplication() override;

    bool applicationDidFinishLaunching() override;
    // Stops the frame loop; nothing is saved (every value is written through).
    void applicationDidEnterBackground() override;
    // Restarts the frame loop, then finishes a pending store visit.
    void applicationWillEnterForeground() override;
    // RGBA 8-8-8-8, depth 24, stencil 8.
    void initGLContextAttrs() override;

    // The design size launch chose (the phone size until a launch says else).
    static engine::Size getDesignResolutionSize();
    // Back to the start-up value, so that a test can launch again in-process.
    static void resetForTests();
};
