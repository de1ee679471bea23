// hub --monkey N --seed S: the random-input exerciser (Monkey) as a command.
#pragma once

namespace desktop {

struct Options;

// Sets up a session (the folders, a temporary writable folder unless
// --writable, the JVM) and an offline network, runs the monkey and prints
// its report on stdout; the Java side's own stdout lines are dropped
// meanwhile. A failed run keeps its temporary folder and names it.
// 0 passed, 1 failed or could not start (one "MONKEY: " line on stderr).
int runMonkey(const Options& options);

}  // namespace desktop
