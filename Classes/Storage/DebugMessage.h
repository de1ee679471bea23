// The debug log files "DebugInfoFire" (analytics events) and "DebugInfoAd"
// in a folder of the writable folder, restarted at every launch.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

class DebugMessage {
public:
    static DebugMessage* GetInstance();
    // Drops the singleton and any test clock (tests only).
    static void resetForTests();
    // Local time used for record stamps; an empty function restores the real clock (tests only).
    static void setClockForTests(std::function<std::tm()> clock);

    // Creates writable folder + name and remembers it as the log folder.
    void createFolder(std::string name);
    // Takes name as the fire file ("Fire" in it) or the ad file ("Ad"), and starts it with the header.
    void createFile(const std::string& name);
    // Appends a time-stamped record: "firebase:" messages to the fire file, the rest to the ad file.
    void writeDebugInfo(const std::string& message);
    // Whole ad file for kind 1, whole fire file otherwise; empty when missing.
    std::string getDebugInfo(int kind);
    // Append to path; true when the file could be opened (and written).
    bool writeStringToFile(const std::string& text, const std::string& path);
    bool writeDataToFile(const std::vector<uint8_t>& data, const std::string& path);
    std::string intToString(unsigned long value);

private:
    DebugMessage() = default;
    std::string logPath(const std::string& file);

    std::string folder;
    std::string fireFile;
    std::string adFile;
    // Why the last write failed, for its log line.
    std::string lastWriteError;
};
