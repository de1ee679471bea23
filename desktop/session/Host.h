// Host: the hub program — start-up, the chosen loop, and an orderly exit.
//
// Modes: with --script, the script on the virtual clock (off-screen, or no
// GL with --no-render); without it, a window when there is a display, else
// about 3 s of virtual time off-screen and a screenshot in the current folder.
// Exit status: 0, 1 when start-up failed, 2 when the script failed; one line
// says why.
#pragma once

#include <string>

#include "cli/Options.h"

namespace desktop {

// Where a run without display or script leaves its screenshot.
inline const char* kHeadlessScreenshot = "hub-screenshot.png";
// Virtual seconds such a run lasts before the screenshot.
inline constexpr double kHeadlessSeconds = 3.0;

int runHub(const Options& options);

// main(): parses the command line and runs.
int hubMain(int argc, char** argv);

}  // namespace desktop
