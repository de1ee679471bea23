// The settings store: integer and string values by key, persisted as JSON.
//
// File: <writable folder>/settings.json, human-readable:
//   {
//     "storage_get_it": 100,
//     "storage_like": "001"
//   }
// Integers are JSON numbers, strings JSON strings; keys sorted. People and
// tests may write the file before a launch. Values are kept in memory; a
// set* changes memory only and flush() writes the file crash-safely (a
// temporary file of the process's own in the same folder, fsync, rename over
// the old file, fsync of the folder), so a process killed at any moment
// leaves the old or the new content. Processes sharing the folder each save
// whole files: the last rename wins, and no file is ever torn. A load
// removes the temporaries of processes killed mid-save. A set* of the value already held changes nothing, and
// a flush when memory already matches the file writes nothing. A failed flush (full disk, read-only folder)
// keeps the old file and the values in memory and writes one "SETTINGS: " line.
//
// Loading judges the file at two levels:
//  - A file that cannot be used at all (unreadable, not a regular file, over
//    FileUtils::kMaxFileBytes, not JSON, or JSON whose top level is not an object) is renamed to
//    settings.json.corrupt-<n> with one line, and the store starts empty.
//  - In an object, each member is judged alone. Kept: a text of valid UTF-8,
//    or a whole number (no fraction or exponent) within 64 bits, under a key
//    of valid UTF-8. Dropped, one "SETTINGS: " line naming the key each:
//    anything else (1.5, 1e3, 99999999999999999999, true, null, arrays,
//    objects, text that is not UTF-8) and the earlier copies of a repeated
//    key (the last usable one wins). When anything was dropped, the file's
//    bytes are first copied to settings.json.corrupt-<n> (a new n, never
//    replacing an older copy), then the kept values are written back at
//    once, so the next launch reads a clean file and logs nothing. If the
//    copy cannot be written, the file is left as it is for the whole launch
//    (every flush says so once and returns false; the values stay in memory).
//    The copy is written under a temporary name first: a copy under its
//    final name is always whole.
// No nesting depth, number length or file content can crash the reader.
// getIntegerForKey reads a string holding a whole decimal number (a
// hand-written "100") as that number and clamps to the int range;
// getStringForKey gives an integer as its decimal text.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace engine {

namespace detail {
struct SettingsMember;
}

class UserDefault {
public:
    static UserDefault* getInstance();
    // Forgets the loaded values so the next getInstance() reloads from the
    // current writable folder (tests, and the host after --writable).
    static void destroyInstance();

    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    void setIntegerForKey(const std::string& key, int value);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
    void setStringForKey(const std::string& key, const std::string& value);
    bool hasKey(const std::string& key) const;
    void deleteValueForKey(const std::string& key);
    // Returns false when the file could not be written.
    bool flush();
    const std::string& getFilePath() const { return path_; }

private:
    UserDefault();
    void load();
    void keepUsable(const std::vector<detail::SettingsMember>& members, const std::string& original);
    struct Entry {
        bool isInt = false;
        long long i = 0;
        std::string s;
    };
    std::map<std::string, Entry> values_;
    std::string path_;
    // Memory differs from the file (or no file was read); cleared by a
    // clean load and by a flush that saved.
    bool dirty_ = true;
    // Why this launch must not rewrite the file (the damaged original could
    // not be copied aside); empty when it may.
    std::string held_;
    bool heldReported_ = false;
};

}  // namespace engine
