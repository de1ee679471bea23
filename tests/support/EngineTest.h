// EngineTest: a fixture that runs the real engine without GL on the virtual
// clock.
//
// SetUp() resets the Director, gives it a view of the design size (exact
// fit), a virtual 1/60 s clock and a running empty Scene. TearDown() resets
// the Director again, so nothing of one test reaches the next. Change
// `design_` before EngineTest::SetUp() runs for another size.
//
// Every engine misuse line logged during the test fails it, unless the test
// expected it (support/MisuseGuard.h).
//
// Input helpers queue the event and run one frame, so handlers have run when
// they return. Finders search the running scene (or `root`) depth first in
// draw order and return the first match, or null.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "support/MisuseGuard.h"
#include "support/Printers.h"

class EngineTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override;
    void TearDown() override;

    engine::Director* director() const { return engine::Director::getInstance(); }
    engine::Scene* scene() const { return director()->getRunningScene(); }
    engine::Size winSize() const { return director()->getWinSize(); }

    // Runs whole 1/60 s frames covering `seconds` (0: none).
    void step(double seconds);
    void frames(int count);

    // Each queues its event and runs one frame.
    void press(const engine::Vec2& point);
    void move(const engine::Vec2& point);
    void release(const engine::Vec2& point);
    // press + release at one point.
    void tap(const engine::Vec2& point);
    // Taps the centre of the node's world bounding box (a test failure when null).
    void tap(const engine::Node* node);
    // press, then `steps` moves spread evenly to `to`, one frame each, then release.
    void drag(const engine::Vec2& from, const engine::Vec2& to, int steps = 10);
    // Key release (what the app listens to).
    void key(engine::KeyCode code);

    static engine::Vec2 centreOf(const engine::Node* node);

    engine::Node* findByClassName(const std::string& className, engine::Node* root = nullptr) const;
    std::vector<engine::Node*> findAllByClassName(const std::string& className,
                                                  engine::Node* root = nullptr) const;
    // The picture path equals `picture` or ends with "/" + picture.
    engine::Node* findByPicture(const std::string& picture, engine::Node* root = nullptr) const;
    std::vector<engine::Node*> findAllByPicture(const std::string& picture,
                                                engine::Node* root = nullptr) const;
    engine::Node* findByText(const std::string& text, engine::Node* root = nullptr) const;

    engine::Size design_{750.f, 1334.f};

private:
    MisuseLogGuard misuse_;
};
