// Runs the built hub program as a child process, the way a person or CI runs
// it, and collects its exit status and output.
#pragma once

#include <string>
#include <vector>

#include "support/ReadFile.h"
#include "support/RealTime.h"

struct HubProcess {
    int status = -1;  // exit status; -1 when it was killed or did not start
    std::string out, err;

    // The hub program of this build tree.
    static const char* const kDefaultHub;

    // Runs hub with `args` in the folder `cwd`; a run that takes longer than
    // `timeoutSeconds` of real time (times realTimeScale()) is killed and
    // reported as a failure.
    static HubProcess run(const std::string& cwd, const std::vector<std::string>& args,
                          int timeoutSeconds = 60, const std::string& hub = kDefaultHub);

    // Runs `command` (its first word a program's path) in `cwd` on this
    // machine, never through a cross build's emulator; killed and reported
    // after `timeoutSeconds` of real time.
    static HubProcess runHere(const std::string& cwd, const std::vector<std::string>& command,
                              int timeoutSeconds);
};
