// How many times slower than native this build's programs run: 1, or 5 under
// the emulator of a cross build (qemu-user). Real-time delays and bounds in
// tests scale with it.
#pragma once

int realTimeScale();
