/*
 * Appends time-stamped messages to one of two log files in a folder under the writable path, and
 * reads them back. createFolder and createFile come first: they set the folder and file names from
 * which later calls build their paths. writeDebugInfo then chooses the file by the message's text
 * and passes the record through writeStringToFile to writeDataToFile, which leaves the reason for
 * a failure in lastWriteError.
 */
#include "Storage/DebugMessage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "Config/ManagementCenter.h"
#include "engine/AtomicFile.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace {

// A plain pointer rather than a function-local static, so that resetForTests can delete the object
// and the next GetInstance builds a new one.
DebugMessage* s_instance = nullptr;
std::function<std::tm()> s_clock;

const char* const kHeader = "Init Debug Info \n\n";

std::tm localNow() {
    // An empty s_clock means the system clock is used.
    if (s_clock) return s_clock();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace

DebugMessage* DebugMessage::GetInstance() {
    if (!s_instance) s_instance = new (std::nothrow) DebugMessage();
    return s_instance;
}

// The folder and file names go with the object, so createFolder and createFile have to run again;
// pointers obtained earlier dangle afterwards.
void DebugMessage::resetForTests() {
    delete s_instance;
    s_instance = nullptr;
    s_clock = nullptr;
}

void DebugMessage::setClockForTests(std::function<std::tm()> clock) { s_clock = std::move(clock); }

// The writable path and the folder are joined without a separator, so the writable path has to end
// in "/".
std::string DebugMessage::logPath(const std::string& file) {
    return engine::FileUtils::getInstance()->getWritablePath() + folder + "/" + file;
}

void DebugMessage::createFolder(std::string name) {
    // Set before the directory is made and kept if that fails, so later paths point there either
    // way.
    folder = std::move(name);
    const std::string path = engine::FileUtils::getInstance()->getWritablePath() + folder;
    if (engine::FileUtils::getInstance()->createDirectory(path))
        engine::log("DebugMessage : sessful create directory %s\n", path.c_str());
    else
        engine::log("DebugMessage : can not create directory %s\n", path.c_str());
    ManagementCenter::GetInstance()->addSkipBackupAttributeToItemAtPath(path);
}

void DebugMessage::createFile(const std::string& name) {
    // "Fire" is tested first, so a name holding both words becomes the fire file. A name with
    // neither is still created but leaves both stored names as they were.
    if (name.find("Fire") != std::string::npos)
        fireFile = name;
    else if (name.find("Ad") != std::string::npos)
        adFile = name;
    const std::string path = logPath(name);
    // Each launch starts the file afresh. A missing folder was reported when
    // it could not be made; something that is no file (a FIFO would block the
    // launch) is refused with a line, and the launch goes on.
    std::string why;
    const int fd = engine::FileUtils::getInstance()->openFile(path, O_WRONLY | O_CREAT | O_TRUNC, &why);
    if (fd < 0) {
        if (!why.empty()) engine::log("DebugMessage : can not start %s: %s", path.c_str(), why.c_str());
        return;
    }
    engine::writeAll(fd, kHeader);
    ::close(fd);
}

void DebugMessage::writeDebugInfo(const std::string& message) {
    const std::tm t = localNow();
    // The tm fields count years from 1900 and months from 0, so March arrives as 2 and becomes 3.
    const int year = t.tm_year + 1900;
    const int month = t.tm_mon + 1;
    engine::log("time year = %d", year);
    char line[96];
    std::snprintf(line, sizeof line, "time:%d %02d %02d", year, month, t.tm_mday);
    engine::log("%s", line);
    std::snprintf(line, sizeof line, "time:%02d %02d %02d", t.tm_hour, t.tm_min, t.tm_sec);
    engine::log("%s", line);

    // Numbers are not padded here, unlike in the console lines: 09:07:03 is written as 9:7:3. No
    // line break is added after the message.
    const std::string record = intToString(year) + "/" + intToString(month) + "/" + intToString(t.tm_mday) +
                               "/" + intToString(t.tm_hour) + ":" + intToString(t.tm_min) + ":" +
                               intToString(t.tm_sec) + ":" + message;
    const std::string path = logPath(message.find("firebase:") != std::string::npos ? fireFile : adFile);
    if (writeStringToFile(record, path))
        engine::log("文件写入成功");
    else
        engine::log("文件写入失败: %s: %s", path.c_str(), lastWriteError.c_str());
}

std::string DebugMessage::getDebugInfo(int kind) {
    // Only 1 selects the ad file; any other kind reads the fire file.
    const std::string path = logPath(kind == 1 ? adFile : fireFile);
    engine::log("pathKey:\n%s", path.c_str());
    const std::vector<uint8_t> bytes = engine::FileUtils::getInstance()->getDataFromFile(path);
    std::string content(bytes.begin(), bytes.end());
    engine::log("debugInfo:\n%s", content.c_str());
    return content;
}

bool DebugMessage::writeStringToFile(const std::string& text, const std::string& path) {
    return writeDataToFile(std::vector<uint8_t>(text.begin(), text.end()), path);
}

bool DebugMessage::writeDataToFile(const std::vector<uint8_t>& data, const std::string& path) {
    // Reported, but the write is still tried: an empty record is harmless.
    if (path.empty() || data.empty()) engine::log("ASSERT: writeDataToFile: Invalid parameters.");
    const std::string fopenPath = engine::FileUtils::getInstance()->getSuitableFOpen(path);
    engine::log("getSuitableFOpen:%s", fopenPath.c_str());
    // "at+": append, created when missing; never a blocking open.
    const int fd =
        engine::FileUtils::getInstance()->openFile(fopenPath, O_RDWR | O_CREAT | O_APPEND, &lastWriteError);
    if (fd < 0) {
        // Falls back on errno when openFile gave no text of its own.
        if (lastWriteError.empty()) lastWriteError = std::strerror(errno);
        return false;
    }
    lastWriteError.clear();
    const bool written = engine::writeAll(fd, std::string(data.begin(), data.end()));
    // Taken before close, which may overwrite errno.
    if (!written) lastWriteError = std::strerror(errno);
    ::close(fd);
    return written;
}

std::string DebugMessage::intToString(unsigned long value) { return std::to_string(value); }
