#include "Config/ResourcePath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Config/FileManagement.h"
#include "Config/ManagementCenter.h"
#include "engine/FileUtils.h"

namespace {
const char* const kCommonFolder = "kiv/res/common/";
const char* const kEnglishFolder = "kiv/res/language/english/";

std::string overridden(const std::string& path) {
    return FileManagement::GetInstance()->isUserDocumentsRes(path);
}
}  // namespace

namespace ResourcePath {

std::string screen(const std::string& name) {
    ManagementCenter* config = ManagementCenter::GetInstance();
    const std::string res = config->getResPath();
    return overridden(res + config->getUiPath() + name);
}

std::string common(const std::string& name) {
    return overridden(kCommonFolder + ManagementCenter::GetInstance()->getUiPath() + name);
}

std::string commonUI(const std::string& name) {
    return overridden(std::string(kCommonFolder) + "ui/" + name);
}

std::string english(const std::string& name) {
    return overridden(kEnglishFolder + ManagementCenter::GetInstance()->getUiPath() + name);
}

std::string writableOverride(const std::string& path) {
    const std::string candidate = engine::FileUtils::getInstance()->getWritablePath() + path;
    // A directory opens too, but it is no resource.
    const int fd = ::open(candidate.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return path;
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular ? candidate : path;
}

}  // namespace ResourcePath
