// Scripted monkey runs, for the tests of its checks: events made in the
// phone layout's design points and played in order by the real Monkey over
// the live app, with a hook after each event's checks (where a test puts the
// fault in that a check must name).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/support/ScreenFixture.h"
#include "engine/Node.h"
#include "monkey/Monkey.h"
#include "monkey/OfflineNetwork.h"

namespace scriptedmonkey {

constexpr double kFrame = 1.0 / 60.0;

inline desktop::MonkeyEvent tapAt(engine::Vec2 p, int settle = 2) {
    desktop::MonkeyEvent e;
    e.kind = desktop::MonkeyKind::TAP;
    e.from = engine::Vec2(p.x / screentest::kPhoneDesign.width, p.y / screentest::kPhoneDesign.height);
    e.settleFrames = settle;
    return e;
}
inline desktop::MonkeyEvent swipe(engine::Vec2 from, engine::Vec2 to, double seconds, int settle = 1) {
    desktop::MonkeyEvent e = tapAt(from, settle);
    e.kind = desktop::MonkeyKind::SWIPE;
    e.to = engine::Vec2(to.x / screentest::kPhoneDesign.width, to.y / screentest::kPhoneDesign.height);
    e.seconds = seconds;
    return e;
}
inline desktop::MonkeyEvent backKey(int settle = 2) {
    desktop::MonkeyEvent e;
    e.kind = desktop::MonkeyKind::BACK;
    e.key = engine::KeyCode::BACK;
    e.settleFrames = settle;
    return e;
}
inline desktop::MonkeyEvent wait(double seconds) {
    desktop::MonkeyEvent e;
    e.seconds = seconds;
    return e;
}
inline desktop::MonkeyEvent waitFrames(int n) { return wait(n * kFrame); }

inline engine::Vec2 centre(const engine::Node* n) {
    const engine::Rect box = n->getWorldBoundingBox();
    return engine::Vec2(box.getMidX(), box.getMidY());
}

class ScriptedMonkeyRun : public screentest::ScreenFixture {
protected:
    desktop::OfflineNetwork offline_;

    // Plays the events (each made when it is due, so it may use what a hook
    // found) with only `checks` failing the run; `hook` runs after each
    // event's checks.
    void play(const std::vector<std::function<desktop::MonkeyEvent()>>& events, const std::string& checks,
              const std::function<void(long)>& hook = {}) {
        desktop::Monkey::Settings s;
        s.events = static_cast<long>(events.size());
        s.checks = checks;
        monkey_ = std::make_unique<desktop::Monkey>(s);
        monkey_->setEventSource([events](long i) { return events[static_cast<size_t>(i - 1)](); });
        monkey_->setExtraCheck([hook](long i) {
            if (hook) hook(i);
            return std::string();
        });
        ASSERT_TRUE(monkey_->run());
    }
    static std::function<desktop::MonkeyEvent()> at(desktop::MonkeyEvent e) {
        return [e] { return e; };
    }
    const desktop::Monkey::Summary& summary() const { return monkey_->summary(); }

    std::unique_ptr<desktop::Monkey> monkey_;
};

}  // namespace scriptedmonkey
