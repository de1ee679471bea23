// Splash layer: "starup.png" for one second, then the home scene. Launch
// goes straight to the home scene; this stays for hosts that want a splash.
#pragma once

#include <string>

#include "engine/Scene.h"

class Starup : public engine::Layer {
public:
    // A scene holding a new splash layer.
    static engine::Scene* createScene();
    // Two-phase creation; null when the build fails.
    static Starup* create();

    bool init() override;
    // Replaces the running scene with a new home scene.
    void gotoHomeScene(float dt);

    std::string FielManagementPath(const std::string& name);

protected:
    Starup() = default;
};
