#include "install/InstallLayout.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#ifndef STORYHUB_DATA_SUBDIR
#error "STORYHUB_DATA_SUBDIR (the data folder below the prefix, e.g. share/storyhub) is set by CMake"
#endif

namespace desktop {
namespace installLayout {

namespace {

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder of the running program, without a trailing "/"; "" when
// /proc/self/exe cannot be read. Links are resolved, so a hub reached
// through a link in another folder still finds its own tree.
std::string programFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    std::string exe(path, size_t(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "" : exe.substr(0, slash);
}

}  // namespace

std::string dataFolderAbove(const std::string& programFolder) {
    std::string folder = programFolder;
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    for (;;) {
        const std::string candidate = folder + "/" STORYHUB_DATA_SUBDIR;
        if (isDirectory(candidate)) return candidate + "/";
        const size_t slash = folder.rfind('/');
        if (slash == std::string::npos || folder.empty()) return "";
        folder.resize(slash);  // "" once the root has been tried
    }
}

std::string dataFolder() {
    // Found once: the program does not move while it runs.
    static const std::string folder = [] {
        const std::string program = programFolder();
        return program.empty() ? std::string() : dataFolderAbove(program);
    }();
    return folder;
}

std::string assetFolder() {
    const std::string data = dataFolder();
    return data.empty() ? "" : data + "assets/";
}

std::string javaJar(const std::string& name) {
    const std::string data = dataFolder();
    return data.empty() ? "" : data + "java/" + name;
}

}  // namespace installLayout
}  // namespace desktop
