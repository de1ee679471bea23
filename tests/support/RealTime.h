// A bound on how many times slower than native this build's programs run: 1,
// or 10 under the emulator of a cross build (qemu-user runs our code 3 to 10
// times slower, software GL the most). Real-time delays and bounds in tests
// scale with it.
#pragma once

int realTimeScale();
