// The hub command line.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace desktop {

struct Options {
    int width = 1080;
    int height = 1920;
    std::string assets;    // "" = the pack in hub's data folder (InstallLayout.h)
    std::string writable;  // "" = the XDG data folder
    std::string script;
    std::string record;  // --record FILE: the window session as a script
    bool headless = false;
    bool noRender = false;
    std::string logFile;
    std::string javaLog;
    std::vector<std::pair<std::string, std::string>> javaProps;  // in command-line order
    std::string javaClasspath;                                   // "" = the jar in hub's data folder
    bool help = false;                                           // --help or -h
    bool version = false;                                        // --version
    long monkeyEvents = 0;              // > 0: hub --monkey N, the random-input exerciser
    unsigned long long monkeySeed = 1;  // --seed S
    bool loseContext = false;           // --lose-context: the monkey renders and loses its GL context
};

// Parses the arguments after the program name. Both "--opt VALUE" and
// "--opt=VALUE" are accepted; a repeated option keeps its last value, except
// --java-prop, which adds up. False with a one-line reason in `error`.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);

// Makes a relative --assets or --writable absolute against the current folder
// (the engine would otherwise resolve them against its asset root).
void resolveAgainstCurrentFolder(Options& o);

// The first entry of a ':'-separated class path that does not exist ("dir/*"
// names the folder dir); "" when every entry exists. Empty entries are skipped.
std::string missingClassPathEntry(const std::string& classPath);

// The project's version, from CMake.
const char* versionText();

// The --help text.
std::string usageText();

}  // namespace desktop
