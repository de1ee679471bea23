// The hub command line.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "cli/CommandLine.h"

namespace desktop {

struct Options {
    int width = 1080;
    int height = 1920;
    std::string assets;     // "" = the pack in hub's data folder (InstallLayout.h)
    std::string catalogue;  // --catalogue KIND: a generated catalogue over the assets' pictures
    std::string writable;   // "" = the XDG data folder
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
    bool checkFrames = false;           // --check-frames: the monkey checks the frames a window draws
};

// `hub check`'s options.
struct CheckOptions {
    std::string assets;  // "" = the asset root already set
    bool help = false;
};

// `hub catalogue KIND FOLDER`'s options and its two operands.
struct CatalogueOptions {
    std::string assets;  // the base pack; "" = the pack in hub's data folder
    bool help = false;
    std::string kind;
    std::string folder;
};

// hub's options, bound to the fields of `o` (for the parser, the help and
// the table in docs/hub.md).
std::vector<cli::Option> hubOptions(Options& o);
std::vector<cli::Option> checkOptions(CheckOptions& o);
std::vector<cli::Option> catalogueOptions(CatalogueOptions& o);

// Parses the arguments after the program name (cli::parse's rules). A
// repeated option keeps its last value, except --java-prop, which adds up.
// hub takes no operands. False with a one-line reason in `error`, `out`
// left as it was.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
// The same for what follows "check".
bool parseCheckOptions(const std::vector<std::string>& args, CheckOptions& out, std::string& error);
// The same for what follows "catalogue": the options and the operands KIND
// and FOLDER (both needed unless --help).
bool parseCatalogueOptions(const std::vector<std::string>& args, CatalogueOptions& out, std::string& error);

// Makes a relative --assets or --writable absolute against the current folder
// (the engine would otherwise resolve them against its asset root).
void resolveAgainstCurrentFolder(Options& o);

// The first entry of a ':'-separated class path that does not exist ("dir/*"
// names the folder dir); "" when every entry exists. Empty entries are skipped.
std::string missingClassPathEntry(const std::string& classPath);

// The project's version, from CMake.
const char* versionText();

// The --help texts of hub, hub check and hub catalogue.
std::string usageText();
std::string checkUsageText();
std::string catalogueUsageText();

}  // namespace desktop
