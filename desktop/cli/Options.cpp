// The hub command line: parsing and the --help text.
#include "cli/Options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#ifndef STORYHUB_VERSION
// Lets this file compile when the build defines no version; versionText() then returns "unknown".
#define STORYHUB_VERSION "unknown"
#endif

namespace desktop {

namespace {

// Larger frames than this are refused rather than failing deep in EGL.
constexpr long kMaxSide = 16384;

// Splits at the first x or X, so "1080x1920" gives "1080" and "1920". A missing side ("x1920",
// "1080x") is refused here, and a second x falls into the height: "10x20x30" leaves "20x30", which
// fails the digit test. `w` may already be written when the height is refused; parseVerb drops its
// copy in that case.
bool parseWindow(const std::string& v, int& w, int& h) {
    size_t x = v.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= v.size()) return false;
    auto side = [](const std::string& s, int& out) {
        // strtol would accept leading blanks and a sign, so anything but digits is refused before
        // it runs.
        for (char c : s)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        // strtol sets errno on overflow but does not clear it on success, so an older error would
        // otherwise be taken for this one.
        errno = 0;
        long n = std::strtol(s.c_str(), nullptr, 10);
        // Refuses 0 as well as sides above kMaxSide; the upper bound also keeps the narrowing to
        // int below exact.
        if (errno != 0 || n < 1 || n > kMaxSide) return false;
        out = int(n);
        return true;
    };
    return side(v.substr(0, x), w) && side(v.substr(x + 1), h);
}

// Refuses an empty name and any blank or control character in it. An '=' cannot turn up here,
// because the caller cuts the name at the first one.
bool validPropertyName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name) {
        // isspace and iscntrl are undefined for negative values other than EOF, which a plain char
        // above 127 may be.
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isspace(u) || std::iscntrl(u)) return false;
    }
    return true;
}

// An option whose value is a folder, a file or a text that must not be empty.
cli::Option text(const char* name, const char* value, const char* help, std::string& field) {
    // The callback keeps the `name` pointer and a reference to `field`, not copies: the name has
    // to be a string literal or live as long, and the struct that holds the field must outlive the
    // table.
    return {name, 0, value, help, [name, &field](const std::string& v, std::string& error) {
                // "--assets=" arrives here as an empty value. It is refused because an empty field
                // stands for "not given, use the default".
                if (v.empty()) {
                    error = std::string("option '--") + name + "' requires a non-empty argument";
                    return false;
                }
                // Plain assignment, so the last of several repeats wins.
                field = v;
                return true;
            }};
}

// The empty value name is what makes cli::parse declare the option as taking no argument. The
// callback can only set the field to true, so repeating a switch changes nothing.
cli::Option toggle(const char* name, char shortName, const char* help, bool& field) {
    return {name, shortName, "", help, [&field](const std::string&, std::string&) {
                field = true;
                return true;
            }};
}

// A whole number of digits only (no sign, no blanks), within [low, high].
bool wholeNumber(const std::string& v, unsigned long long low, unsigned long long high,
                 unsigned long long& out) {
    // strtoull skips blanks and accepts a sign, even turning "-1" into a huge number; a digit in
    // first place rules out both.
    if (v.empty() || !std::isdigit(static_cast<unsigned char>(v[0]))) return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long n = std::strtoull(v.c_str(), &end, 10);
    // `*end` catches trailing text, as in "12a". The errno test matters when `high` is ULLONG_MAX:
    // an overflowing number comes back as exactly that value and would pass the range test.
    if (*end || errno || n < low || n > high) return false;
    out = n;
    return true;
}

}  // namespace

// One table serves both the parser and the help, and its order is the order of the help's lines.
// The callbacks write straight into `o`, which must stay in place while the table is in use.
std::vector<cli::Option> hubOptions(Options& o) {
    return {
        {"window", 0, "WxH", "window size in pixels (default 1080x1920)",
         [&o](const std::string& v, std::string& error) {
             if (parseWindow(v, o.width, o.height)) return true;
             // The limit in this message is written by hand and has to follow kMaxSide.
             error = "--window wants WIDTHxHEIGHT in pixels (1 to 16384 each), not '" + v + "'";
             return false;
         }},
        text("assets", "DIR",
             "packaged data folder, or an app archive with it under assets/ (default: hub's "
             "share/storyhub/assets)",
             o.assets),
        text("catalogue", "KIND",
             "a generated catalogue over the pack's pictures: 1 to 999 stories, long or scripts; for "
             "the monkey also mixed, all of them in turn",
             o.catalogue),
        text("writable", "DIR", "writable folder (default: the XDG data folder)", o.writable),
        text("script", "FILE", "play a scenario script and exit", o.script),
        text("record", "FILE", "in the window, write what you do as a script to FILE", o.record),
        toggle("headless", 0, "render off-screen even with a display", o.headless),
        toggle("no-render", 0, "no GL at all: scene graph, layout, input and time only", o.noRender),
        text("log", "FILE", "also write the console log to FILE", o.logFile),
        text("java-log", "FILE", "the Java side's call log (one JSON line per call)", o.javaLog),
        {"java-prop", 0, "NAME=VALUE", "a Java system property (repeatable)",
         [&o](const std::string& v, std::string& error) {
             const size_t eq = v.find('=');
             // Cut at the first '=', so "a=b=c" gives the name "a" and the value "b=c". Without an
             // '=' this takes the whole text, and the next test refuses it.
             const std::string name = v.substr(0, eq);
             if (eq == std::string::npos || !validPropertyName(name)) {
                 error = "--java-prop wants NAME=VALUE, not '" + v + "'";
                 return false;
             }
             // "a=" is accepted and gives an empty value. Repeated names are all kept, in the
             // order given.
             o.javaProps.emplace_back(name, v.substr(eq + 1));
             return true;
         }},
        text("java-classpath", "PATH", "class path replacing the desktop Java classes", o.javaClasspath),
        {"monkey", 0, "N", "play N random events over the app and check it (docs/hub.md)",
         [&o](const std::string& v, std::string& error) {
             unsigned long long n = 0;
             // Starts at 1 because a monkeyEvents of 0 means that no monkey run was asked for.
             if (!wholeNumber(v, 1, 1000000000000ULL, n)) {
                 error = "--monkey wants a whole number of events, not '" + v + "'";
                 return false;
             }
             o.monkeyEvents = long(n);
             return true;
         }},
        {"seed", 0, "S", "the monkey's seed (default 1); a seed repeats its run",
         [&o](const std::string& v, std::string& error) {
             // Every unsigned long long is a valid seed, 0 included. wholeNumber writes only on
             // success, so a refused value leaves the seed alone.
             if (wholeNumber(v, 0, ULLONG_MAX, o.monkeySeed)) return true;
             error = "--seed wants a whole number, not '" + v + "'";
             return false;
         }},
        toggle("lose-context", 0,
               "the monkey renders off-screen and loses its GL context on every trip to the background "
               "(docs/hub.md)",
               o.loseContext),
        toggle("check-frames", 0,
               "the monkey renders off-screen every frame as a window does and checks each event's frame "
               "against the scene drawn whole (docs/hub.md)",
               o.checkFrames),
        toggle("help", 'h', "this text", o.help),
        toggle("version", 0, "print hub's version", o.version),
    };
}

std::vector<cli::Option> checkOptions(CheckOptions& o) {
    return {
        text("assets", "DIR",
             "the pack to check, a folder or an app archive (default: hub's share/storyhub/assets)",
             o.assets),
        toggle("help", 'h', "this text", o.help),
    };
}

std::vector<cli::Option> catalogueOptions(CatalogueOptions& o) {
    return {
        text("assets", "DIR", "the pack whose pictures it uses (default: hub's share/storyhub/assets)",
             o.assets),
        toggle("help", 'h', "this text", o.help),
    };
}

namespace {

// Parses into a copy: a failed parse leaves `out` as it was.
template <typename Verb>
bool parseVerb(const std::vector<std::string>& args, Verb& out, std::string& error,
               std::vector<cli::Option> (*table)(Verb&)) {
    // Starts from the defaults, not from `out`: on success, fields without an option on the
    // command line are reset to their defaults.
    Verb o;
    std::vector<std::string> operands;
    // The table is a temporary bound to `o`; it is gone after this statement, so no callback
    // outlives the struct it writes to.
    if (!cli::parse(table(o), args, operands, error)) return false;
    if (!operands.empty()) {
        error = "extra operand '" + operands.front() + "'";
        return false;
    }
    out = o;
    return true;
}

}  // namespace

bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    return parseVerb(args, out, error, &hubOptions);
}

bool parseCheckOptions(const std::vector<std::string>& args, CheckOptions& out, std::string& error) {
    return parseVerb(args, out, error, &checkOptions);
}

// Does not go through parseVerb, which refuses all operands, but keeps its rule of changing `out`
// only on success.
bool parseCatalogueOptions(const std::vector<std::string>& args, CatalogueOptions& out, std::string& error) {
    CatalogueOptions o;
    std::vector<std::string> operands;
    if (!cli::parse(catalogueOptions(o), args, operands, error)) return false;
    // --help lifts the need for KIND and FOLDER, though not the limit of two operands below.
    if (!o.help && operands.size() < 2) {
        error = operands.empty() ? "missing operands KIND and FOLDER" : "missing operand FOLDER";
        return false;
    }
    if (operands.size() > 2) {
        error = "extra operand '" + operands[2] + "'";
        return false;
    }
    // Fewer than two operands get this far only with --help; kind and folder then stay empty, even
    // if one operand was typed.
    if (operands.size() == 2) {
        o.kind = operands[0];
        o.folder = operands[1];
    }
    out = o;
    return true;
}

void resolveAgainstCurrentFolder(Options& o) {
    char cwd[PATH_MAX];
    // Without a current folder the paths stay relative, as they were typed.
    if (!getcwd(cwd, sizeof cwd)) return;
    // An empty path is left empty, since it selects the default. The folder is only put in front:
    // in /work, "../pack" becomes "/work/../pack".
    for (std::string* path : {&o.assets, &o.writable})
        if (!path->empty() && (*path)[0] != '/') *path = std::string(cwd) + "/" + *path;
}

std::string missingClassPathEntry(const std::string& classPath) {
    size_t start = 0;
    // `<=` allows a pass with start at the very end, for an empty last entry. With "a:b" start
    // goes 0, 2, 4, and 4 is past the size of 3, which ends the loop.
    while (start <= classPath.size()) {
        size_t end = classPath.find(':', start);
        if (end == std::string::npos) end = classPath.size();
        std::string entry = classPath.substr(start, end - start);
        start = end + 1;
        if (entry.empty()) continue;
        std::string path = entry;
        if (path == "*")
            path = ".";
        else if (path.size() >= 2 && path.compare(path.size() - 2, 2, "/*") == 0)
            path.resize(path.size() - 2);
        struct stat st;
        // stat follows links, so a link to nothing counts as missing, as does an entry that cannot
        // be reached for another reason.
        if (::stat(path.c_str(), &st) != 0) return entry;
    }
    return "";
}

const char* versionText() { return STORYHUB_VERSION; }

std::string usageText() {
    // Exists only to give the table fields to bind to; describe() calls none of the callbacks.
    Options o;
    return "Usage: hub [OPTION]...\n"
           "       hub check [OPTION]...   check a catalogue (hub check --help)\n"
           "       hub catalogue [OPTION]... KIND FOLDER   write a generated catalogue (hub catalogue "
           "--help)\n"
           "       hub new-pack DIR        write a starting pack for a publisher into DIR\n"
           "Runs the story hub on the desktop: in a window when there is a display,\n"
           "else off-screen (writes ./hub-screenshot.png); with --script, plays a\n"
           "scenario on the virtual clock and exits.\n"
           "\n" +
           cli::describe(hubOptions(o)) +
           "Relative folders and files are relative to the current folder.\n"
           "\n"
           "Exit status: 0 done, 1 start-up failed (or the monkey found a fault),\n"
           "2 a usage error or the script failed.\n";
}

// The exit statuses are plain text here; the 2 has to agree with cli::kUsageStatus.
std::string checkUsageText() {
    CheckOptions o;
    return "Usage: hub check [OPTION]...\n"
           "Reads a pack's content file and property list as the app does and reports\n"
           "what would make the app show less than the publisher meant.\n"
           "\n" +
           cli::describe(checkOptions(o)) +
           "A relative DIR is relative to the current folder.\n"
           "\n"
           "Exit status: 0 no problems (warnings allowed), 1 problems, 2 a usage error\n"
           "or an assets folder that does not exist.\n";
}

// The kinds are listed by hand; parseCatalogueOptions hands KIND on as typed, without comparing it
// with this list.
std::string catalogueUsageText() {
    CatalogueOptions o;
    return "Usage: hub catalogue [OPTION]... KIND FOLDER\n"
           "Writes into FOLDER a pack of a generated catalogue over the pictures of a\n"
           "pack: KIND is a story count from 1 to 999, long (long names and\n"
           "descriptions) or scripts (names and descriptions in other scripts).\n"
           "\n" +
           cli::describe(catalogueOptions(o)) +
           "A relative DIR or FOLDER is relative to the current folder.\n"
           "\n"
           "Exit status: 0 written, 1 not written (FOLDER holds a pack, or cannot be\n"
           "written), 2 a usage error.\n";
}

}  // namespace desktop
