// The verbs' option tables through getopt_long, and the help's option lines.
#include "cli/CommandLine.h"

#include <getopt.h>

#include <algorithm>

namespace desktop::cli {

namespace {

// getopt_long's value for the long option at `index`: above every char, so
// that a short option's own value never collides with one.
constexpr int kLongBase = 256;

std::string longName(const Option& o) { return "--" + o.name; }

// getopt_long reports an unknown and an ambiguous abbreviation alike when it
// is told to stay quiet; the table tells them apart.
std::string unknownOption(const std::vector<Option>& options, const std::string& arg) {
    if (arg.compare(0, 2, "--") != 0) return "unrecognized option '" + arg + "'";
    const std::string typed =
        arg.substr(2, arg.find('=') == std::string::npos ? std::string::npos : arg.find('=') - 2);
    std::string candidates;
    int count = 0;
    for (const Option& o : options) {
        if (o.name.compare(0, typed.size(), typed) != 0) continue;
        candidates += " '" + longName(o) + "'";
        ++count;
    }
    if (count > 1) return "option '--" + typed + "' is ambiguous; possibilities:" + candidates;
    return "unrecognized option '" + arg + "'";
}

}  // namespace

bool parse(const std::vector<Option>& options, const std::vector<std::string>& args,
           std::vector<std::string>& operands, std::string& error) {
    std::vector<struct option> table;
    // ':' first: a missing value is told apart from an unknown option, and
    // getopt_long prints nothing itself.
    std::string shorts = ":";
    for (size_t i = 0; i < options.size(); ++i) {
        const Option& o = options[i];
        const int hasArg = o.value.empty() ? no_argument : required_argument;
        table.push_back({o.name.c_str(), hasArg, nullptr, kLongBase + int(i)});
        if (o.shortName) {
            shorts += o.shortName;
            if (hasArg == required_argument) shorts += ':';
        }
    }
    table.push_back({nullptr, 0, nullptr, 0});

    // getopt_long permutes its argv: it gets copies.
    std::vector<std::string> words;
    words.reserve(args.size() + 1);
    words.push_back("hub");
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    const int argc = int(words.size());

    auto optionAt = [&](int val) -> const Option* {
        if (val >= kLongBase) return &options[size_t(val - kLongBase)];
        for (const Option& o : options)
            if (o.shortName == val) return &o;
        return nullptr;
    };

    optind = 0;  // glibc: start afresh, whatever an earlier parse left
    opterr = 0;
    for (;;) {
        const int c = getopt_long(argc, argv.data(), shorts.c_str(), table.data(), nullptr);
        if (c == -1) break;
        if (c == ':') {
            const Option* o = optionAt(optopt);
            error = optopt >= kLongBase
                        ? "option '" + longName(*o) + "' requires an argument"
                        : std::string("option requires an argument -- '") + char(optopt) + "'";
            return false;
        }
        if (c == '?') {
            if (optopt >= kLongBase) {
                error = "option '" + longName(*optionAt(optopt)) + "' doesn't allow an argument";
            } else if (optopt != 0) {
                error = std::string("invalid option -- '") + char(optopt) + "'";
            } else {
                error = unknownOption(options, words[size_t(std::max(optind - 1, 1))]);
            }
            return false;
        }
        const Option* o = optionAt(c);
        if (!o) {
            error = "unrecognized option";
            return false;
        }
        if (!o->take(optarg ? optarg : "", error)) return false;
    }
    for (int i = optind; i < argc; ++i) operands.push_back(words[size_t(i)]);
    return true;
}

std::string describe(const std::vector<Option>& options) {
    std::vector<std::string> heads;
    size_t width = 0;
    for (const Option& o : options) {
        std::string head = o.shortName ? std::string("-") + o.shortName + ", " : "";
        head += longName(o);
        if (!o.value.empty()) head += " " + o.value;
        width = std::max(width, head.size());
        heads.push_back(head);
    }
    std::string text;
    for (size_t i = 0; i < options.size(); ++i)
        text += "  " + heads[i] + std::string(width + 2 - heads[i].size(), ' ') + options[i].help + "\n";
    return text;
}

std::string usageError(const std::string& program, const std::string& error) {
    return program + ": " + error + "\nTry '" + program + " --help' for more information.\n";
}

}  // namespace desktop::cli
