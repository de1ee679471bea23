// File utilities: the asset root, the writable folder and file access.
//
// Relative paths name packaged resources under the asset root; a path that
// starts with "/" is an absolute file path (the writable folder's paths are).
// Nothing here throws: failures return false / empty and, where a caller
// would want to know, write one "FILEIO: " console line.
//
// The rules of every read (and of the writes through openFile), in one
// place, whatever holds the pack:
//  - a path named under the asset root or the writable folder stays inside
//    that folder: "../" that climbs out of it, or a symbolic link to
//    elsewhere, is refused (a pack's picture name is not a way out);
//  - only a regular file is opened, and never with a blocking open: a FIFO
//    would wait for a writer for ever, a device or a folder is no file;
//  - a whole-file read larger than its limit is refused before it starts.
// An archive backend takes the first rule from normaliseInside and judges
// its entries as access() does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Value.h"

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();

    // The largest file a whole-file read takes unless its caller says less.
    static constexpr size_t kMaxFileBytes = size_t(128) << 20;

    // `relative` with "." and "name/.." taken out, in `normal`; false when it
    // is absolute or climbs above where it starts ("a/../../b").
    static bool normaliseInside(const std::string& relative, std::string& normal);

    enum class Access { READABLE, MISSING, REFUSED };
    // Whether `path` is a file the rules above let the app read. REFUSED
    // sets `why` ("it lies outside the pack", "not a regular file (a FIFO)").
    Access access(const std::string& path, std::string* why = nullptr) const;
    // Opens `path` under the same rules: a descriptor (close-on-exec,
    // blocking again once it is known to be a regular file), or -1 with
    // `why` set to the reason ("" when the file or its folder is missing;
    // errno then says which). `flags` are open(2)'s; O_TRUNC truncates only
    // once the file passed the rules.
    int openFile(const std::string& path, int flags, std::string* why) const;

    // Folder of the packaged data, stored with a trailing "/". The host sets
    // it at start-up; until then it is "" (the current folder).
    void setAssetRoot(const std::string& dir);
    const std::string& getAssetRoot() const { return assetRoot_; }

    // The app's name, which names its default writable folder. The host sets
    // it at start-up; "" (the default) stands for the program's own name.
    void setAppName(const std::string& name);
    std::string getAppName() const;

    // The per-app writable folder, with a trailing "/"; created (with its
    // parents) on first use, and again at later calls while that fails (one
    // "FILEIO: " line says so, once). Default: $XDG_DATA_HOME/<app name>/,
    // else ~/.local/share/<app name>/ in $HOME or, with HOME unset, in the
    // user database's home; "" when there is no home at all (the host must
    // then set a folder). setWritablePath("") goes back to the default, which
    // follows a later setAppName().
    void setWritablePath(const std::string& dir);
    std::string getWritablePath();

    // Absolute paths unchanged; relative ones resolved against the asset root.
    std::string fullPathForFilename(const std::string& path) const;
    bool isFileExist(const std::string& path) const;
    bool isDirectoryExist(const std::string& path) const;
    bool isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }
    // The path to pass to fopen (unchanged on this platform).
    std::string getSuitableFOpen(const std::string& path) const { return path; }

    // Whole file; empty when missing, unreadable, refused by the rules or
    // larger than maxBytes (one "FILEIO: " line for all but a missing file).
    std::vector<uint8_t> getDataFromFile(const std::string& path, size_t maxBytes = kMaxFileBytes) const;
    std::string getStringFromFile(const std::string& path, size_t maxBytes = kMaxFileBytes) const;
    // Creates the directory and its missing parents. An existing directory is
    // success.
    bool createDirectory(const std::string& path) const;
    bool removeFile(const std::string& path) const;

    // Reads an XML property list (dict, array, string, integer, real, true,
    // false, data, date) whose root is a dict. A missing or malformed file
    // gives an empty map and one "PLIST: " console line naming file and fault.
    // data becomes a Value string of the decoded bytes; date its text.
    ValueMap getValueMapFromFile(const std::string& path) const;
    // The same for a root array.
    ValueVector getValueVectorFromFile(const std::string& path) const;

private:
    FileUtils();
    // The folder `full` is named under (the longer of the asset root and the
    // writable folder when both match), or nullptr.
    const std::string* folderOf(const std::string& full) const;
    template <class Bytes>
    bool readWhole(const std::string& path, size_t maxBytes, Bytes& out) const;
    std::string assetRoot_;
    std::string appName_;
    std::string writable_;
    bool writableDefault_ = true;  // writable_ is (or will be) the default folder
    bool writableReady_ = false;
    bool writableReported_ = false;  // its failure was logged
};

}  // namespace engine
