// hub --monkey N --seed S: the random-input exerciser (Monkey) as a command.
#pragma once

#include <string>

namespace desktop {

struct Options;

// Sets up a session (the folders, a temporary writable folder unless
// --writable, the JVM) and an offline network, runs the monkey and prints
// its report on stdout; the app's console lines and the Java side's line
// per call are kept off the terminal. A failed run keeps its temporary
// folder and names it.
// 0 passed, 1 failed or could not start (one "MONKEY: " line on stderr).
int runMonkey(const Options& options);

// The options of a failure's replay command beyond --monkey, --seed and
// --window: those that change what the app does (" --assets DIR ..."), each
// value one shell word.
std::string replayOptions(const Options& options);

}  // namespace desktop
