// `hub check`: the catalogue checker.
//
// Reads the packaged content file and property list with the app's own
// classes and reports, one line per fault, what would make the app show less
// than the publisher meant: stories left out of the grid or the carousel and
// why, members that are missing or of the wrong type, badges and content types
// that are misspelt, pictures that are not packaged, ratings the story page
// cannot read and missing configuration keys.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace desktop {

// args: what follows "check" on the command line ("--assets DIR"; without it
// the asset root already set, by default the built-in one; a relative DIR is
// relative to the current folder). Writes the report and a closing
// "N problems, M warnings" line to out, usage errors to err. Returns 0 when
// there are no problems (warnings allowed), 1 when there are, 2 on a usage
// error. The
// asset root and the app's catalogue and configuration singletons are left as
// they were found (the singletons forgotten, so the app reads them afresh).
int runCatalogueCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace desktop
