// Fuzzes the file rules every read of a pack's file goes through
// (FileUtils::normaliseInside, access, openFile, getDataFromFile): the input
// is a path, relative to the asset root or under the writable folder, in a
// scratch tree with links that stay inside and links that lead out, a FIFO
// and a folder. Whatever the path, nothing outside the two folders is ever
// opened or read, nothing blocks, and the four answers agree.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "engine/FileUtils.h"

namespace {

std::string s_root, s_writable, s_realRoot, s_realWritable;

std::string real(const std::string& path) {
    char* r = ::realpath(path.c_str(), nullptr);
    std::string out = r ? r : "";
    std::free(r);
    return out;
}

void write(const std::string& path, const std::string& text) {
    fuzz::writeFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

bool inside(const std::string& realPath) {
    auto under = [&](const std::string& folder) {
        return realPath.compare(0, folder.size() + 1, folder + "/") == 0;
    };
    return under(s_realRoot) || under(s_realWritable);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    const std::string base = fuzz::scratchDir();
    s_root = base + "pack/";
    s_writable = base + "writable/";
    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (const std::string& dir :
         {s_root + "kiv/res/ui", s_root + "kiv/empty", s_writable + "kiv", base + "outside"})
        files->createDirectory(dir);
    write(s_root + "kiv/Source.json", "[]");
    write(s_root + "kiv/res/ui/nav.png", "picture");
    write(s_writable + "kiv/DebugInfoFire", "log");
    write(base + "outside/secret", "secret");
    ::symlink("../ui", (s_root + "kiv/res/in").c_str());
    ::symlink("../../../outside", (s_root + "kiv/res/out").c_str());
    ::symlink((base + "outside/secret").c_str(), (s_root + "kiv/secret").c_str());
    ::symlink("../pack/kiv", (s_writable + "pack").c_str());
    ::symlink("../outside/secret", (s_writable + "secret").c_str());
    ::mkfifo((s_root + "kiv/fifo").c_str(), 0644);
    files->setAssetRoot(s_root);
    files->setWritablePath(s_writable);
    s_realRoot = real(s_root);
    s_realWritable = real(s_writable);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 512) return 0;
    std::string path(reinterpret_cast<const char*>(data), size);
    if (path.find('\0') != std::string::npos) return 0;
    // A leading byte chooses the folder the path is named under.
    const bool writable = path[0] == 'w';
    path = path.substr(1);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string full = writable ? s_writable + path : path;

    std::string normal;
    if (engine::FileUtils::normaliseInside(path, normal)) {
        FUZZ_CHECK(normal.empty() || normal[0] != '/');
        FUZZ_CHECK(("/" + normal + "/").find("/../") == std::string::npos);
        FUZZ_CHECK(("/" + normal + "/").find("/./") == std::string::npos);
        FUZZ_CHECK(normal.find("//") == std::string::npos);
        std::string again;
        FUZZ_CHECK(engine::FileUtils::normaliseInside(normal, again) && again == normal);
    }

    std::string why;
    const engine::FileUtils::Access access = files->access(full, &why);
    FUZZ_CHECK((access == engine::FileUtils::Access::REFUSED) == !why.empty());
    const int fd = files->openFile(full, O_RDONLY, &why);
    if (fd >= 0) {
        // Only a regular file inside one of the two folders is ever opened.
        struct stat st;
        FUZZ_CHECK(::fstat(fd, &st) == 0 && S_ISREG(st.st_mode));
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        FUZZ_CHECK(inside(real(self)));
        FUZZ_CHECK(::fcntl(fd, F_GETFL) >= 0 && (::fcntl(fd, F_GETFL) & O_NONBLOCK) == 0);
        ::close(fd);
    }
    // The tree does not change: the judgement and the open agree.
    FUZZ_CHECK((fd >= 0) == (access == engine::FileUtils::Access::READABLE));
    FUZZ_CHECK(files->isFileExist(full) == (access == engine::FileUtils::Access::READABLE));
    const std::vector<uint8_t> bytes = files->getDataFromFile(full);
    if (!bytes.empty()) FUZZ_CHECK(access == engine::FileUtils::Access::READABLE);
    const std::string text(bytes.begin(), bytes.end());
    FUZZ_CHECK(text != "secret");
    return 0;
}
