// MonkeyCommand: hub --monkey, from the options to the printed report.
#include "MonkeyCommand.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "HostSession.h"
#include "Monkey.h"
#include "OfflineNetwork.h"
#include "Options.h"
#include "engine/Log.h"

namespace desktop {

namespace {

// The monkey's settings and the hub options its replay command repeats.
Monkey::Settings settingsFor(const Options& o) {
    Monkey::Settings settings;
    settings.events = o.monkeyEvents;
    settings.seed = o.monkeySeed;
    settings.window = engine::Size(float(o.width), float(o.height));
    if (const char* checks = std::getenv("MONKEY_CHECKS")) settings.checks = checks;
    settings.loseContext = o.loseContext;
    if (o.loseContext) settings.replayOptions += " --lose-context";
    if (!o.assets.empty()) settings.replayOptions += " --assets " + o.assets;
    for (const auto& p : o.javaProps) settings.replayOptions += " --java-prop " + p.first + "=" + p.second;
    return settings;
}

// Runs the monkey; its report, or "" when the app does not launch.
std::string play(const Options& o, HostSession& session, int& status) {
    const auto started = std::chrono::steady_clock::now();
    Monkey monkey(settingsFor(o), &session);
    if (!monkey.run()) {
        std::fprintf(stderr, "MONKEY: the app does not launch\n");
        return "";
    }
    const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char line[512];
    std::string output = monkey.report();
    std::snprintf(line, sizeof line, "  real time: %.1f s\n", real);
    output += line;
    const bool failed = monkey.summary().failed;
    if (failed && !session.temporaryFolder().empty()) {
        output += "  writable folder kept: " + session.temporaryFolder() + "\n";
        session.keepTemporaryFolder();
    }
    status = failed ? 1 : 0;
    return output;
}

}  // namespace

int runMonkey(const Options& o) {
    if (!o.logFile.empty() && !engine::Log::setFile(o.logFile)) return 1;
    // Millions of app lines would drown the summary; --log keeps them.
    engine::Log::setQuiet(true);
    HostSession session;
    std::string error;
    if (!session.setUpFolders(o, "hub-monkey", error)) {
        std::fprintf(stderr, "MONKEY: %s\n", error.c_str());
        return 1;
    }
    OfflineNetwork offline;
    if (!offline.ok()) {
        std::fprintf(stderr, "MONKEY: no loopback port for the offline network\n");
        return 1;
    }
    // The desktop Java side prints a line per call on stdout; the run's own
    // output is the summary, so those lines go to /dev/null meanwhile.
    std::fflush(stdout);
    const int savedStdout = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    if (savedStdout >= 0 && devNull >= 0) dup2(devNull, STDOUT_FILENO);
    if (devNull >= 0) close(devNull);
    int status = 1;
    std::string output;
    if (HostSession::startJava(o, error)) {
        output = play(o, session, status);
    } else {
        std::fprintf(stderr, "MONKEY: %s\n", error.c_str());
    }
    if (savedStdout >= 0) {
        std::fflush(stdout);
        dup2(savedStdout, STDOUT_FILENO);
        close(savedStdout);
    }
    std::fputs(output.c_str(), stdout);
    std::fflush(stdout);
    engine::Log::setQuiet(false);
    return status;
}

}  // namespace desktop
