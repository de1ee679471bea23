// InstallLayout: where hub's own files are, found from the running program's
// path, so that nothing of the source or build tree is compiled in and an
// installed tree still runs after it is moved.
//
// Installed (cmake --install):  <prefix>/bin/hub
//                               <prefix>/share/storyhub/assets/      the sample pack
//                               <prefix>/share/storyhub/java/*.jar   the desktop Java side
// The build tree mirrors the data folder in <build>/share/storyhub/ (assets/ is
// a link to the source's assets/, java/ holds the built jars), so hub, the
// tests and the benchmarks built there find it the same way: the nearest
// share/storyhub/ in the program's folder or one above it.
#pragma once

#include <string>

namespace desktop {
namespace installLayout {

// The data folder, with a trailing "/"; "" when there is none.
std::string dataFolder();
// The same search from a given program folder (absolute), for tests.
std::string dataFolderAbove(const std::string& programFolder);

// dataFolder() + "assets/"; "" without a data folder.
std::string assetFolder();
// The jar `name` in the data folder's java/; "" without a data folder.
std::string javaJar(const std::string& name);

}  // namespace installLayout
}  // namespace desktop
