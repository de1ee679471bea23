// Developer screen: one story cover clipped to a rounded rectangle. Nothing
// in the app creates it.
#pragma once

#include <string>

#include "engine/Scene.h"

class TestLayer : public engine::Layer {
public:
    // Two-phase creation; null when the build fails. createLayer() is the same.
    static TestLayer* create();
    static TestLayer* createLayer();

    bool init() override;

    std::string FielManagementPath(const std::string& name);

protected:
    TestLayer() = default;
};
