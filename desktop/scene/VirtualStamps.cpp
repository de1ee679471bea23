/*
 * Gives the debug log a clock that adds the director's total time to a fixed start, read afresh at
 * each call and cut to whole seconds.
 */
#include "scene/VirtualStamps.h"

#include <ctime>

#include "Storage/DebugMessage.h"
#include "engine/Director.h"

namespace desktop {

namespace {
constexpr std::time_t kVirtualEpoch = 1767225600;  // 2026-01-01 00:00:00 UTC
}  // namespace

void stampDebugRecordsOnTheVirtualClock() {
    DebugMessage::setClockForTests([] {
        const std::time_t t =
            kVirtualEpoch + static_cast<std::time_t>(engine::Director::getInstance()->getTotalTime());
        std::tm out{};
        gmtime_r(&t, &out);
        return out;
    });
}

}  // namespace desktop
