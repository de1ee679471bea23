// TempDir: a private folder under /tmp for one test, removed with everything
// in it when the object goes away.
//
// Writers take a path relative to the folder, create missing parent folders,
// and return the full path; a failure is reported as a test failure
// (ADD_FAILURE) and gives "". Pictures are real encoded files, so the engine's
// decoders read them like packaged assets.
//
//   TempDir dir;
//   FileUtils::getInstance()->setAssetRoot(dir.path());
//   dir.writePng("kiv/res/common/ui/cover.png", 300, 400);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Types.h"

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder, with a trailing "/".
    const std::string& path() const { return path_; }
    // path() + relative (nothing is created).
    std::string file(const std::string& relative) const { return path_ + relative; }

    std::string makeDir(const std::string& relative) const;
    // relative/ as a tree of the files under `source` (which may be reached
    // through links), each a hard link to the original, or a copy where the
    // file system cannot link. Unlike a symbolic link out of the folder, the
    // app takes such a file to lie inside its pack. Returns the folder.
    std::string linkTree(const std::string& relative, const std::string& source) const;
    // The same for one file: relative is a hard link to `source` (or a copy).
    std::string linkFile(const std::string& relative, const std::string& source) const;
    std::string writeText(const std::string& relative, const std::string& text) const;
    std::string writeBytes(const std::string& relative, const std::vector<uint8_t>& bytes) const;
    // A picture of one colour, width x height pixels.
    std::string writePng(const std::string& relative, int width, int height,
                         engine::Color4B colour = engine::Color4B(255, 255, 255, 255)) const;
    std::string writeJpeg(const std::string& relative, int width, int height,
                          engine::Color3B colour = engine::Color3B(255, 255, 255)) const;

    // The encoded bytes alone (empty on failure).
    static std::vector<uint8_t> encodePng(int width, int height, engine::Color4B colour);
    static std::vector<uint8_t> encodeJpeg(int width, int height, engine::Color3B colour, int quality = 90);

private:
    std::string path_;
};
