// The hub command line: parsing and the --help text.
#include "Options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#ifndef STORYHUB_VERSION
// Fallback for a build that does not define the macro; a definition given by the build wins
// because of the #ifndef around it.
#define STORYHUB_VERSION "unknown"
#endif

namespace desktop {

namespace {

// Larger frames than this are refused rather than failing deep in EGL.
constexpr long kMaxSide = 16384;

// Splits at the first x or X and needs text on both sides: "1280x720" splits at index 4 into 1280
// and 720. A second x stays in the height part and fails the digit test there. w may already be
// written when the height is refused, which does no harm because parseOptions then drops its
// working copy.
bool parseWindow(const std::string& v, int& w, int& h) {
    size_t x = v.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= v.size()) return false;
    auto side = [](const std::string& s, int& out) {
        // strtol by itself would accept leading blanks, a sign and trailing junk. Testing each
        // character first rules these out, so no end pointer is needed; the split above has
        // already excluded an empty side.
        for (char c : s)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        // strtol sets errno on overflow but never clears it, so an old error would otherwise
        // refuse a good number. The range test comes before the narrowing to int.
        errno = 0;
        long n = std::strtol(s.c_str(), nullptr, 10);
        if (errno != 0 || n < 1 || n > kMaxSide) return false;
        out = int(n);
        return true;
    };
    return side(v.substr(0, x), w) && side(v.substr(x + 1), h);
}

// Only the name is restricted: no empty name, no blanks, no control characters. The cast matters
// because the ctype functions are undefined for negative char values.
bool validPropertyName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isspace(u) || std::iscntrl(u)) return false;
    }
    return true;
}

}  // namespace

// Fills a local Options and copies it to `out` only after the last argument passes, so a failed
// parse leaves the caller's options as they were. Each option is checked alone; combinations are
// not judged here. --help does not stop the loop, so a bad option after it still fails.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        // The short form becomes the long one so that it passes the "--" test below and shares the
        // --help branch.
        std::string arg = args[i] == "-h" ? "--help" : args[i];
        std::string value;
        bool inlineValue = false;
        if (arg.rfind("--", 0) == 0) {
            // Cuts at the first '=' only: "--java-prop=a=b" becomes the option "--java-prop" with
            // the value "a=b". From here on `arg` is the bare name, which the comparisons and
            // error messages rely on.
            size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                inlineValue = true;
            }
        } else {
            error = "unexpected argument '" + arg + "' (see --help)";
            return false;
        }
        // Switches refuse an inline value, so "--headless=0" is an error rather than silently
        // turning the switch on.
        auto flag = [&](bool& field) {
            if (inlineValue) {
                error = arg + " takes no value";
                return false;
            }
            field = true;
            return true;
        };
        // Uses the inline value if there is one, else consumes the next argument. `i` is captured
        // by reference, so the increment makes the main loop skip that argument. The next argument
        // is taken whatever it looks like: "--log --headless" logs to a file named "--headless".
        auto take = [&](std::string& field) {
            if (!inlineValue) {
                if (i + 1 >= args.size()) {
                    error = arg + " needs a value";
                    return false;
                }
                value = args[++i];
            }
            // Catches both "--log=" and a separate empty argument. Callers depend on it: the
            // number branch reads v[0] without a length test.
            if (value.empty()) {
                error = arg + " needs a value";
                return false;
            }
            field = value;
            return true;
        };
        std::string v;
        if (arg == "--help") {
            if (!flag(o.help)) return false;
        } else if (arg == "--version") {
            if (!flag(o.version)) return false;
        } else if (arg == "--headless") {
            if (!flag(o.headless)) return false;
        } else if (arg == "--no-render") {
            if (!flag(o.noRender)) return false;
        } else if (arg == "--lose-context") {
            if (!flag(o.loseContext)) return false;
        } else if (arg == "--window") {
            if (!take(v)) return false;
            if (!parseWindow(v, o.width, o.height)) {
                error = "--window wants WIDTHxHEIGHT in pixels (1 to 16384 each), not '" + v + "'";
                return false;
            }
        } else if (arg == "--assets") {
            if (!take(o.assets)) return false;
        } else if (arg == "--writable") {
            if (!take(o.writable)) return false;
        } else if (arg == "--script") {
            if (!take(o.script)) return false;
        } else if (arg == "--record") {
            if (!take(o.record)) return false;
        } else if (arg == "--log") {
            if (!take(o.logFile)) return false;
        } else if (arg == "--java-log") {
            if (!take(o.javaLog)) return false;
        } else if (arg == "--java-classpath") {
            if (!take(o.javaClasspath)) return false;
        } else if (arg == "--java-prop") {
            if (!take(v)) return false;
            // Without a '=', substr(0, npos) yields the whole text, so the name can be cut before
            // the test. "k=a=b" gives name "k" and value "a=b"; "k=" is accepted with an empty
            // value.
            size_t eq = v.find('=');
            std::string name = v.substr(0, eq);
            if (eq == std::string::npos || !validPropertyName(name)) {
                error = "--java-prop wants NAME=VALUE, not '" + v + "'";
                return false;
            }
            o.javaProps.emplace_back(name, v.substr(eq + 1));
        } else if (arg == "--monkey" || arg == "--seed") {
            if (!take(v)) return false;
            char* end = nullptr;
            errno = 0;
            const unsigned long long n = std::strtoull(v.c_str(), &end, 10);
            // strtoull skips blanks and turns "-1" into a huge positive number, so the first
            // character must be a digit. *end refuses trailing text such as "10k", and errno
            // refuses overflow. Zero is refused for --monkey, whose field uses 0 for "not asked
            // for", but is a valid seed.
            if (!std::isdigit(static_cast<unsigned char>(v[0])) || *end || errno ||
                (arg == "--monkey" && (n < 1 || n > 1000000000000ULL))) {
                error = arg + " wants a whole number" + (arg == "--monkey" ? " of events" : "") + ", not '";
                error += v;
                error += "'";
                return false;
            }
            if (arg == "--monkey")
                o.monkeyEvents = long(n);
            else
                o.monkeySeed = n;
        } else {
            error = "unknown option '" + arg + "' (see --help)";
            return false;
        }
    }
    out = o;
    return true;
}

// If the current folder cannot be read, the paths stay as given. Empty paths stay empty too, since
// that selects the default folder. A second call changes nothing, because the results start with
// '/'.
void resolveAgainstCurrentFolder(Options& o) {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return;
    for (std::string* path : {&o.assets, &o.writable})
        if (!path->empty() && (*path)[0] != '/') *path = std::string(cwd) + "/" + *path;
}

std::string missingClassPathEntry(const std::string& classPath) {
    size_t start = 0;
    // With <=, an empty entry after a trailing ':' is still visited and skipped; the step past
    // `end` then puts start beyond the size and ends the loop.
    while (start <= classPath.size()) {
        size_t end = classPath.find(':', start);
        if (end == std::string::npos) end = classPath.size();
        std::string entry = classPath.substr(start, end - start);
        // Must come before the `continue` below, or an empty entry would be examined forever.
        start = end + 1;
        if (entry.empty()) continue;
        std::string path = entry;
        if (path == "*")
            path = ".";
        else if (path.size() >= 2 && path.compare(path.size() - 2, 2, "/*") == 0)
            path.resize(path.size() - 2);
        struct stat st;
        // stat follows symbolic links, so a dangling link counts as missing. Existence is the only
        // test; the contents are not opened.
        if (::stat(path.c_str(), &st) != 0) return entry;
    }
    return "";
}

const char* versionText() { return STORYHUB_VERSION; }

// Plain text, not derived from the parser: a new option, a changed default in Options or a changed
// limit has to be edited here as well.
std::string usageText() {
    return "Usage: hub [options]\n"
           "       hub check [--assets DIR]   check a catalogue (exit 0 clean, 1 problems, 2 usage)\n"
           "Runs the story hub on the desktop: in a window when there is a display,\n"
           "else off-screen (writes ./hub-screenshot.png); with --script, plays a\n"
           "scenario on the virtual clock and exits.\n"
           "\n"
           "  --window WxH           window size in pixels (default 1080x1920)\n"
           "  --assets DIR           packaged data folder, or an app archive with it under assets/\n"
           "                         (default: hub's share/storyhub/assets)\n"
           "  --writable DIR         writable folder (default: the XDG data folder)\n"
           "  --script FILE          play a scenario script and exit\n"
           "  --record FILE          in the window, write what you do as a script to FILE\n"
           "  --headless             render off-screen even with a display\n"
           "  --no-render            no GL at all: scene graph, layout, input and time only\n"
           "  --log FILE             also write the console log to FILE\n"
           "  --java-log FILE        the Java side's call log (one JSON line per call)\n"
           "  --java-prop NAME=VALUE a Java system property (repeatable)\n"
           "  --java-classpath PATH  class path replacing the desktop Java classes\n"
           "  --monkey N             play N random events over the app and check it (README)\n"
           "  --seed S               the monkey's seed (default 1); a seed repeats its run\n"
           "  --lose-context         the monkey renders off-screen and loses its GL context on\n"
           "                         every trip to the background (README)\n"
           "  -h, --help             this text\n"
           "  --version              print hub's version\n"
           "Relative folders and files are relative to the current folder.\n"
           "\n"
           "Exit status: 0 done, 1 start-up failed (or the monkey found a fault),\n"
           "2 the script failed.\n";
}

}  // namespace desktop
