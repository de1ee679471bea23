// TextureCache: every picture file read once per process.
//
// Keys are full paths (FileUtils::fullPathForFilename). The cache holds one
// reference to each texture until removeAllTextures(); a sprite made from a
// cached texture retains it as well, so dropping the cache never frees a
// texture on show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace engine {

class Texture2D;

class TextureCache {
public:
    static TextureCache* getInstance();
    // Resolves `path` through FileUtils::fullPathForFilename, reads it the
    // first time and returns the cached texture afterwards. Null (and one
    // "TEXTURE: " line) when the file is missing, is no picture, is cut short
    // or is too large. A missing file is reported at every call; a refused
    // one once, until the file changes.
    Texture2D* addImage(const std::string& path);
    // Reads `path` under addImage's rules and limits but past the cache: an
    // autoreleased texture, or null with `why` ("cannot read PATH: reason",
    // "cannot decode PATH: reason"; "" when the file is missing). What
    // checks a pack reads its pictures through this.
    static Texture2D* readPicture(const std::string& path, std::string& why);
    // Cached texture for the full path, or null, without decoding.
    Texture2D* getTextureForKey(const std::string& fullPath) const;
    // How many files were read since start (tests check read-once).
    size_t decodeCount() const { return decodes_; }
    // Drops every texture and every remembered refusal (tests).
    void removeAllTextures();
    // Lets a renderer forget its handles (for example a lost context).
    template <class F>
    void forEach(F f) const {
        for (auto& kv : textures_) f(kv.second);
    }

private:
    struct FileStamp {
        uint64_t device = 0, inode = 0;
        int64_t size = 0, modified = 0, changed = 0;
        bool operator==(const FileStamp& o) const {
            return device == o.device && inode == o.inode && size == o.size && modified == o.modified &&
                   changed == o.changed;
        }
    };
    std::unordered_map<std::string, Texture2D*> textures_;
    std::unordered_map<std::string, FileStamp> refused_;
    size_t decodes_ = 0;
};

}  // namespace engine
