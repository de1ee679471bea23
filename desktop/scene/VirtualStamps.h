// Debug log records stamped on the virtual clock: a scripted or random run
// writes the same bytes (and the debug overlay shows the same text) whenever
// it runs. The stamp is 2026-01-01 00:00:00 UTC plus the virtual time passed.
#pragma once

namespace desktop {

void stampDebugRecordsOnTheVirtualClock();

}  // namespace desktop
