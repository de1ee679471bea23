// MonkeyCommand: hub --monkey, from the options to the printed report.
#include "monkey/MonkeyCommand.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/Options.h"
#include "engine/Log.h"
#include "install/InstallLayout.h"
#include "monkey/Monkey.h"
#include "monkey/OfflineNetwork.h"
#include "pack/CataloguePacks.h"
#include "session/HostSession.h"

namespace desktop {

namespace {

// `word` as one shell word: as it is when it is safe, else in single quotes.
std::string shellWord(const std::string& word) {
    const bool plain = !word.empty() && word.find_first_not_of(
                                            "abcdefghijklmnopqrstuvwxyz"
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                            "0123456789_-+=/.,:@%") == std::string::npos;
    if (plain) return word;
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The monkey's settings and the hub options its replay command repeats.
Monkey::Settings settingsFor(const Options& o, const CataloguePacks& packs) {
    Monkey::Settings settings;
    settings.events = o.monkeyEvents;
    settings.seed = o.monkeySeed;
    settings.window = engine::Size(float(o.width), float(o.height));
    if (const char* checks = std::getenv("MONKEY_CHECKS")) settings.checks = checks;
    settings.loseContext = o.loseContext;
    settings.checkFrames = o.checkFrames;
    settings.replayOptions = replayOptions(o);
    settings.catalogues = packs.folders();
    settings.catalogueNames = packs.kinds();
    return settings;
}

// Runs the monkey; its report, or "" when the app does not launch.
std::string play(const Options& o, const CataloguePacks& packs, HostSession& session, int& status) {
    const auto started = std::chrono::steady_clock::now();
    Monkey monkey(settingsFor(o, packs), &session);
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

std::string replayOptions(const Options& o) {
    std::string words;
    if (!o.assets.empty()) words += " --assets " + shellWord(o.assets);
    if (!o.catalogue.empty()) words += " --catalogue " + shellWord(o.catalogue);
    if (!o.javaClasspath.empty()) words += " --java-classpath " + shellWord(o.javaClasspath);
    for (const auto& p : o.javaProps) words += " --java-prop " + shellWord(p.first + "=" + p.second);
    if (o.loseContext) words += " --lose-context";
    if (o.checkFrames) words += " --check-frames";
    return words;
}

int runMonkey(const Options& o) {
    if (!o.logFile.empty() && !engine::Log::setFile(o.logFile)) return 1;
    // Millions of app lines would drown the summary; --log keeps them.
    engine::Log::setQuiet(true);
    std::string error;
    CataloguePacks packs;
    if (!o.catalogue.empty() &&
        !packs.make(o.catalogue, o.assets.empty() ? installLayout::assetFolder() : o.assets, error)) {
        std::fprintf(stderr, "MONKEY: %s\n", error.c_str());
        return 1;
    }
    HostSession session;
    if (!session.setUpFolders(o, "hub-monkey", error)) {
        std::fprintf(stderr, "MONKEY: %s\n", error.c_str());
        return 1;
    }
    OfflineNetwork offline;
    if (!offline.ok()) {
        std::fprintf(stderr, "MONKEY: no loopback port for the offline network\n");
        return 1;
    }
    // The Java side's line per call would drown the summary as the app's
    // would; a --java-prop echo=1 of the user's still shows them.
    Options quietJava = o;
    quietJava.javaProps.insert(quietJava.javaProps.begin(), {"echo", "0"});
    int status = 1;
    std::string output;
    if (HostSession::startJava(quietJava, error)) {
        output = play(o, packs, session, status);
    } else {
        std::fprintf(stderr, "MONKEY: %s\n", error.c_str());
    }
    std::fputs(output.c_str(), stdout);
    std::fflush(stdout);
    engine::Log::setQuiet(false);
    return status;
}

}  // namespace desktop
