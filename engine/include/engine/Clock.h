// Clocks: where the Director's frame time comes from.
//
// A window runs on the wall clock; tests, scripts and the monkey run on a
// virtual clock, so that the same input gives the same frames on any machine.
#pragma once

namespace engine {

// The source of frame time. The host picks one (Director::setClock).
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since the previous call (the first call returns 0).
    virtual double frameDelta() = 0;
};

// Wall-clock time (windows): dt is measured, capped at 0.25 s.
class RealClock : public Clock {
public:
    double frameDelta() override;

private:
    bool started_ = false;
    double last_ = 0;
};

// Virtual time for tests and scripts: every frame lasts exactly `frame` s.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(double frame = 1.0 / 60.0) : frame_(frame) {}
    double frameDelta() override { return frame_; }
    double frameLength() const { return frame_; }

private:
    double frame_;
};

}  // namespace engine
