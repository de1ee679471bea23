// The command line of every hub verb (hub, hub check, ...): each verb is a
// table of options, parsed by glibc's getopt_long so that the usual
// conventions hold: --name VALUE and --name=VALUE, a unique abbreviation of a
// long name, -- ends the options, and errors worded as other GNU tools word
// them. A usage error ends the program with kUsageStatus.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace desktop::cli {

// The exit status of every usage error.
constexpr int kUsageStatus = 2;

struct Option {
    std::string name;    // "window" for --window
    char shortName = 0;  // 'h' for -h as well; 0 when none
    std::string value;   // the value's name in the help ("WxH"); "" for a switch
    std::string help;    // its line in the help
    // Takes the option's value ("" for a switch). False with a one-line
    // reason that names the option.
    std::function<bool(const std::string& value, std::string& error)> take;
};

// Parses `args` (what follows the program and its verb) against `options`,
// calling each option's take() in command-line order. Arguments that are
// not options, and all those after "--", are appended to `operands`.
// False at the first error, with one line that does not name the program.
// Not reentrant (getopt_long's state is global): the main thread only.
bool parse(const std::vector<Option>& options, const std::vector<std::string>& args,
           std::vector<std::string>& operands, std::string& error);

// The options' lines of the help, one an option, their texts aligned:
// "  -h, --help             this text".
std::string describe(const std::vector<Option>& options);

// A usage error as it is printed on stderr: "PROGRAM: ERROR" and the line
// that points to PROGRAM --help.
std::string usageError(const std::string& program, const std::string& error);

}  // namespace desktop::cli
