/*
 * Makes a uniquely named folder, fills it on request and deletes the whole tree on destruction.
 * path_ stays empty if the folder could not be made, and the methods that create entries test for
 * that before touching the disk. Text and pictures are turned into bytes first and all go through
 * writeBytes. A failure is added to the running test and returned as "", so the test carries on
 * unless the caller checks.
 */
#include "support/TempDir.h"

#include <ftw.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <jpeglib.h>

namespace {

// remove() deletes an empty folder as well as a file, so one callback clears a tree as long as
// children come first.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// Creates the folder ending at each slash: "/tmp/x/a/b.png" gives /tmp, /tmp/x and /tmp/x/a, and
// b.png is left to the caller. The search starts at 1 because the root slash would yield an empty
// name.
bool makeParents(const std::string& full) {
    for (size_t pos = full.find('/', 1); pos != std::string::npos; pos = full.find('/', pos + 1)) {
        const std::string part = full.substr(0, pos);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

}  // namespace

TempDir::TempDir() {
    char tmpl[] = "/tmp/storyhub-test-XXXXXX";
    if (::mkdtemp(tmpl)) {
        path_ = std::string(tmpl) + "/";
    } else {
        ADD_FAILURE() << "TempDir: mkdtemp failed: " << std::strerror(errno);
    }
}

// FTW_DEPTH visits a folder after its contents, as removeEntry needs. FTW_PHYS does not follow
// symbolic links, so what they point to outside the folder survives.
TempDir::~TempDir() {
    // Only ever a folder this object made itself.
    if (path_.rfind("/tmp/storyhub-test-", 0) == 0)
        ::nftw(path_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TempDir::makeDir(const std::string& relative) const {
    std::string full = file(relative);
    // The trailing slash makes makeParents create the last folder too, not just those above it.
    if (full.back() != '/') full += "/";
    if (path_.empty() || !makeParents(full)) {
        ADD_FAILURE() << "TempDir: cannot create " << full;
        return "";
    }
    return full;
}

std::string TempDir::linkTree(const std::string& relative, const std::string& source) const {
    namespace fs = std::filesystem;
    const std::string root = makeDir(relative);
    if (root.empty()) return "";
    std::error_code ec;
    const fs::path from = fs::canonical(source, ec);
    // A folder is visited before its contents, so its counterpart exists by the time files are
    // linked into it. An error left in ec ends the loop and is reported below.
    for (auto it = fs::recursive_directory_iterator(from, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path to = fs::path(root) / fs::relative(it->path(), from);
        if (it->is_directory()) {
            fs::create_directories(to, ec);
        } else if (it->is_regular_file()) {
            // The copy overwrites ec, so a failed link counts only when copying fails as well.
            fs::create_hard_link(it->path(), to, ec);
            if (ec) fs::copy_file(it->path(), to, ec);
        }
    }
    if (ec) {
        ADD_FAILURE() << "TempDir: cannot link " << source << " into " << root << ": " << ec.message();
        return "";
    }
    return root;
}

std::string TempDir::linkFile(const std::string& relative, const std::string& source) const {
    namespace fs = std::filesystem;
    const std::string full = file(relative);
    std::error_code ec;
    if (path_.empty() || !makeParents(full)) ec = std::make_error_code(std::errc::io_error);
    if (!ec) {
        // Neither the link nor the copy replaces an existing file, so an older one has to go
        // first.
        fs::remove(full, ec);
        fs::create_hard_link(source, full, ec);
        if (ec) fs::copy_file(source, full, ec);
    }
    if (ec) {
        ADD_FAILURE() << "TempDir: cannot link " << source << " as " << full << ": " << ec.message();
        return "";
    }
    return full;
}

std::string TempDir::writeBytes(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    std::string full = file(relative);
    FILE* f = nullptr;
    // A new file, never written through a hard link of linkTree's into the original.
    if (!path_.empty() && makeParents(full)) {
        ::unlink(full.c_str());
        f = std::fopen(full.c_str(), "wb");
    }
    if (!f) {
        ADD_FAILURE() << "TempDir: cannot write " << full;
        return "";
    }
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose is called first so that the file is closed even after a short write. It also flushes,
    // so a write error may show only here.
    if (std::fclose(f) != 0 || !ok) {
        ADD_FAILURE() << "TempDir: short write to " << full;
        return "";
    }
    return full;
}

std::string TempDir::writeText(const std::string& relative, const std::string& text) const {
    return writeBytes(relative, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string TempDir::writePng(const std::string& relative, int width, int height,
                              engine::Color4B colour) const {
    std::vector<uint8_t> bytes = encodePng(width, height, colour);
    if (bytes.empty()) {
        ADD_FAILURE() << "TempDir: cannot encode a " << width << " x " << height << " PNG";
        return "";
    }
    return writeBytes(relative, bytes);
}

std::string TempDir::writeJpeg(const std::string& relative, int width, int height,
                               engine::Color3B colour) const {
    std::vector<uint8_t> bytes = encodeJpeg(width, height, colour);
    if (bytes.empty()) {
        ADD_FAILURE() << "TempDir: cannot encode a " << width << " x " << height << " JPEG";
        return "";
    }
    return writeBytes(relative, bytes);
}

std::vector<uint8_t> TempDir::encodePng(int width, int height, engine::Color4B colour) {
    if (width <= 0 || height <= 0) return {};
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = colour.r;
        rgba[i + 1] = colour.g;
        rgba[i + 2] = colour.b;
        rgba[i + 3] = colour.a;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    // Without a buffer the first call only reports the size needed; the second encodes and sets
    // size to the bytes used. Row stride 0 means rows without padding, as in rgba, where 2 x 3
    // pixels take 24 bytes.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) return {};
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

std::vector<uint8_t> TempDir::encodeJpeg(int width, int height, engine::Color3B colour, int quality) {
    if (width <= 0 || height <= 0) return {};
    // Encoding a valid in-memory picture cannot fail, so the default error
    // handler (which exits) is never reached.
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // As buffer is null, the library allocates the memory. buffer and size are final only after
    // jpeg_finish_compress, and freeing the memory is left to the caller.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space and would overwrite a quality set earlier, so this
    // call stands between the two.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t(width) * 3);
    for (size_t i = 0; i < row.size(); i += 3) {
        row[i] = colour.r;
        row[i + 1] = colour.g;
        row[i + 2] = colour.b;
    }
    // The same row serves every line; jpeg_write_scanlines advances next_scanline, which ends the
    // loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}
