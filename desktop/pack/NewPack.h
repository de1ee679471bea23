// `hub new-pack DIR`: a starting pack for a publisher.
//
// Writes into DIR (new, or an empty folder) a complete pack that passes
// `hub check`: the app's own screen pictures, fonts and sounds copied from
// the built-in pack (the asset root hub starts with), four placeholder
// stories with placeholder pictures at the sizes the screens are laid out
// for, a placeholder logo and splash, a configuration with example values,
// and DIR/PUBLISHER.md, which lists the publisher's parts to replace. Every
// file name and size comes from the app's PackDescription.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace desktop {

// args: what follows "new-pack" on the command line. Returns 0 when the pack
// was written, 1 when writing failed, 2 on a usage error (printed on err).
int runNewPack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace desktop
