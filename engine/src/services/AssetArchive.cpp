// AssetArchive: the pack read from a zip archive through libzip, judged whole
// when it is opened, each file bounded by its header when it is read.
#include "engine/AssetArchive.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace engine {

namespace {

// The smallest local file header: its fixed part and the name after it.
constexpr uint64_t kLocalHeaderBytes = 30;

// Puts double quotes around an entry name for an error line, so stray spaces at either end of the
// name show. The name itself is not escaped.
std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// Why a name would leave the pack or mean two things; "" when it is fine.
std::string badName(const std::string& name) {
    if (name.empty()) return "an empty name";
    if (name[0] == '/') return "an absolute name";
    if (name.find('\0') != std::string::npos) return "a NUL in its name";
    size_t start = 0;
    // Walks the parts between slashes. One trailing "/" marks a folder entry and passes: for "a/"
    // the loop stops with start at 2, the size. "a//" still has a slash at 2, so its second part
    // is empty and the name is refused.
    while (start < name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part == "..") return "a \"..\" in its name (it would name a file outside the pack)";
        if (part == ".") return "a \".\" in its name";
        if (part.empty()) return "an empty folder name in it";
        start = end + 1;
    }
    return "";
}

// Why libzip would not open an archive, in words a packer can act on.
std::string openFailure(zip_error_t* e) {
    // Copied into a string because the text belongs to the error object, which both callers finish
    // right after this returns.
    const std::string libzip = zip_error_strerror(e);
    switch (zip_error_code_zip(e)) {
        case ZIP_ER_NOZIP:
            return "not a zip archive, or cut short (" + libzip + ")";
        case ZIP_ER_INCONS:
            return "damaged: its headers disagree (" + libzip + ")";
        case ZIP_ER_EXISTS:
            return "two entries have the same name";
        default:
            return "cannot be opened (" + libzip + ")";
    }
}

// Rounds down to whole mebibytes, as the shift drops the low 20 bits: 1572864 bytes (1.5 MiB)
// reads "1 MiB".
std::string mib(uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

}  // namespace

// What an open archive holds. index() fills the two name tables once, before the archive is handed
// out, and the const methods then search them without a lock.
struct AssetArchive::Impl {
    struct Entry {
        // Position in the central directory, which read() passes to zip_fopen_index().
        zip_uint64_t index = 0;
        uint64_t size = 0;
        Kind kind = Kind::FILE;
    };

    // Owned. Null until open() or openBytes() has a handle, so the destructor tests it.
    zip_t* zip = nullptr;
    std::string path;
    // Kept alive for an archive opened from memory (libzip reads from it).
    std::vector<uint8_t> bytes;
    // Names relative to assets/; folders without the trailing "/".
    std::map<std::string, Entry> entries;
    // Folders with an entry of their own and those merely implied by the path of another entry.
    std::set<std::string> folders;
    // Serialises use of the zip handle in read(); mutable because read() is const.
    mutable std::mutex mutex;

    // Discarding closes the handle without writing anything back. The body runs before the members
    // are destroyed, so `bytes` is still there while libzip lets go of its source.
    ~Impl() {
        if (zip) zip_discard(zip);
    }

    // Reads the central directory and judges every entry; "" when the
    // archive may be used, else the reason.
    std::string index(uint64_t archiveBytes);
};

// One bad entry refuses the whole archive, including one outside the assets folder: every check up
// to the folder test applies to all entries. Needs `zip` and `path` set first.
std::string AssetArchive::Impl::index(uint64_t archiveBytes) {
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    if (count < 0) return path + ": cannot list the entries";
    const std::string assets = kAssetsFolder;
    // Running total of the least room the entries need. In a file of 1000 bytes, entries of 400
    // compressed bytes with 10-letter names add 440 each: two make 880 and pass, the third makes
    // 1320 and is refused. Each compressed size is compared with the file's size before it is
    // added, so a huge one cannot wrap the sum.
    uint64_t extent = 0;
    // Names across the whole archive without their trailing "/", so that "a" and "a/" count as the
    // same name.
    std::set<std::string> names;
    for (zip_int64_t i = 0; i < count; ++i) {
        const zip_uint64_t at = zip_uint64_t(i);
        zip_stat_t st;
        zip_stat_init(&st);
        // The raw flag asks for the name's bytes as stored, without libzip converting their
        // encoding, so lookups later match byte for byte.
        if (zip_stat_index(zip, at, ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return path + ": entry " + std::to_string(i) + " cannot be read: " + zip_strerror(zip);
        const std::string name = st.name;
        const std::string entry = "entry " + quoted(name);
        const std::string why = badName(name);
        if (!why.empty()) return path + ": " + entry + " has " + why;
        // back() needs a name that is not empty, which badName() has just made sure of.
        const bool folder = name.back() == '/';
        const std::string plain = folder ? name.substr(0, name.size() - 1) : name;
        if (!names.insert(plain).second) return path + ": two entries are named " + quoted(plain);
        // libzip marks which fields it filled in; the arithmetic below may use just those that are
        // marked.
        const zip_uint64_t need = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD;
        if ((st.valid & need) != need) return path + ": " + entry + " has no sizes";
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return path + ": " + entry + " is encrypted";
        // Entries that share their data add up to more than the file holds.
        if (st.comp_size > archiveBytes ||
            (extent += st.comp_size + kLocalHeaderBytes + name.size()) > archiveBytes)
            return path + ": the entries' data overlap or run past the end of the file (a zip bomb)";
        // Stored data are a plain copy, so the two sizes must agree.
        if (st.comp_method == ZIP_CM_STORE) {
            if (st.size != st.comp_size)
                return path + ": " + entry + " is stored but declares " + std::to_string(st.size) +
                       " bytes in " + std::to_string(st.comp_size);
        } else if (st.comp_method == ZIP_CM_DEFLATE) {
            // Bounds the declared size by the compressed one. The added 1 leaves some room for the
            // tiniest entries: 100 compressed bytes may declare up to 101 times the ratio. This
            // judges the header's claim; read() holds the data to that claim.
            if (st.size > (st.comp_size + 1) * kMaxDeflateRatio)
                return path + ": " + entry + " declares " + std::to_string(st.size) + " bytes in " +
                       std::to_string(st.comp_size) + " compressed (a zip bomb)";
        } else {
            return path + ": " + entry + " is compressed with method " + std::to_string(st.comp_method) +
                   " (only stored and deflated entries are read)";
        }

        // The name gives the first answer, and Unix attributes, when present, may override it
        // below.
        Kind kind = folder ? Kind::DIRECTORY : Kind::FILE;
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(zip, at, 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX) {
            // The upper 16 bits hold the Unix mode. 0x81A40000 gives 0100644, a regular file, and
            // the kind from the name stays; 0xA1FF0000 gives 0120777, a symbolic link, which
            // becomes OTHER. A type of 0 also leaves the kind as it was.
            const mode_t type = mode_t(attributes >> 16) & S_IFMT;
            if (type == S_IFDIR)
                kind = Kind::DIRECTORY;
            else if (type != 0 && type != S_IFREG)
                kind = Kind::OTHER;
        }
        // Entries elsewhere in the archive have been judged by now but are not offered as assets.
        if (plain.compare(0, assets.size(), assets) != 0) continue;
        // For "img/ui/a.png" the loop below records "img" and then "img/ui", so folders are found
        // even when the archive has no entries for them.
        const std::string relative = plain.substr(assets.size());
        if (relative.empty()) continue;
        // Every folder on the way holds something.
        for (size_t slash = relative.find('/'); slash != std::string::npos;
             slash = relative.find('/', slash + 1))
            folders.insert(relative.substr(0, slash));
        if (kind == Kind::DIRECTORY) {
            folders.insert(relative);
            continue;
        }
        entries[relative] = Entry{at, uint64_t(st.size), kind};
    }
    // The check on equal names misses this clash: a file "a" beside "a/b" has two different names,
    // yet "a" would have to be both. It must wait until all entries are in, as either may come
    // first.
    for (const auto& e : entries)
        if (folders.count(e.first))
            return path + ": " + quoted(assets + e.first) + " is both a file and a folder";
    if (entries.empty() && folders.empty())
        return path + ": nothing under " + assets + " (the pack must be in the archive's " + assets +
               " folder)";
    return "";
}

AssetArchive::AssetArchive() : impl_(std::make_unique<Impl>()) {}

// Defined here, where Impl is complete, because unique_ptr must see the whole type to delete it.
AssetArchive::~AssetArchive() = default;

// Gives null with the reason in `error`, or the archive with `error` empty.
std::shared_ptr<AssetArchive> AssetArchive::open(const std::string& path, std::string& error) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        error = path + ": no such file";
        return nullptr;
    }
    // Turns away folders, FIFOs and devices before libzip tries to open them.
    if (!S_ISREG(st.st_mode)) {
        error = path + ": not a regular file";
        return nullptr;
    }
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip) {
        // zip_open() reports a bare code. Wrapping it in an error object lets openFailure() serve
        // both ways of opening.
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        error = path + ": " + openFailure(&e);
        zip_error_fini(&e);
        return nullptr;
    }
    std::shared_ptr<AssetArchive> archive(new AssetArchive());
    // From here the Impl owns the handle, so the null return after a failed index() closes it too.
    archive->impl_->zip = zip;
    archive->impl_->path = path;
    // "/opt/g.zip" gives a root of "/opt/g.zip!/" followed by the assets folder; read() puts it
    // before names in its errors.
    archive->root_ = path + "!/" + kAssetsFolder;
    error = archive->impl_->index(uint64_t(st.st_size));
    if (!error.empty()) return nullptr;
    return archive;
}

std::shared_ptr<AssetArchive> AssetArchive::openBytes(std::vector<uint8_t> bytes, const std::string& name,
                                                      std::string& error) {
    std::shared_ptr<AssetArchive> archive(new AssetArchive());
    Impl& impl = *archive->impl_;
    // Moved in before the source is made: libzip reads this buffer in place and, given the 0
    // below, does not free it.
    impl.bytes = std::move(bytes);
    impl.path = name;
    archive->root_ = name + "!/" + kAssetsFolder;
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t* source = zip_source_buffer_create(impl.bytes.data(), impl.bytes.size(), 0, &e);
    if (source) {
        impl.zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &e);
        // Opening takes over the source just when it succeeds; after a failure it still has to be
        // freed here.
        if (!impl.zip) zip_source_free(source);
    }
    if (!impl.zip) {
        error = name + ": " + openFailure(&e);
        zip_error_fini(&e);
        return nullptr;
    }
    zip_error_fini(&e);
    error = impl.index(impl.bytes.size());
    if (!error.empty()) return nullptr;
    return archive;
}

// Accepts folder names with trailing slashes, and "" or "/" for the root. `size` is written when
// an entry is found and left alone for folders and missing names.
AssetSource::Kind AssetArchive::lookUp(const std::string& name, uint64_t* size) const {
    std::string key = name;
    while (!key.empty() && key.back() == '/') key.pop_back();
    if (key.empty()) return Kind::DIRECTORY;
    auto it = impl_->entries.find(key);
    if (it != impl_->entries.end()) {
        if (size) *size = it->second.size;
        return it->second.kind;
    }
    return impl_->folders.count(key) ? Kind::DIRECTORY : Kind::MISSING;
}

// `out` stays empty unless the whole entry was read and checked. The name must match a key
// exactly; no slashes are trimmed here as they are in lookUp().
bool AssetArchive::read(const std::string& name, std::vector<uint8_t>& out, std::string& error) const {
    out.clear();
    const std::string full = root_ + name;
    auto it = impl_->entries.find(name);
    if (it == impl_->entries.end()) {
        error = full + ": " + (impl_->folders.count(name) ? "a folder" : "no such file");
        return false;
    }
    const Impl::Entry& entry = it->second;
    if (entry.kind != Kind::FILE) {
        error = full + ": not a regular file";
        return false;
    }
    // Must come before the buffer is allocated, since the header decides how large that is.
    if (entry.size > kMaxEntryBytes) {
        error = full + ": declares " + std::to_string(entry.size) + " bytes, more than the " +
                mib(kMaxEntryBytes) + " a file may have";
        return false;
    }
    // Held to the end, so that another thread cannot use the shared handle between opening,
    // reading and closing, or change the error text before it is copied.
    std::lock_guard<std::mutex> lock(impl_->mutex);
    zip_file_t* file = zip_fopen_index(impl_->zip, entry.index, 0);
    if (!file) {
        error = full + ": cannot be opened (" + zip_strerror(impl_->zip) + ")";
        return false;
    }
    std::vector<uint8_t> data(size_t(entry.size));
    size_t got = 0;
    std::string why;
    // A read may return less than was asked for. An empty entry skips this loop but still goes
    // through the end check below.
    while (got < data.size()) {
        const zip_int64_t n = zip_fread(file, data.data() + got, data.size() - got);
        if (n < 0) {
            why = zip_file_strerror(file);
            break;
        }
        // The data ended early: a header declaring 100 bytes over data that inflate to 60 stops
        // here with got at 60.
        if (n == 0) {
            why = "inflates to " + std::to_string(got) + " bytes, fewer than the " +
                  std::to_string(entry.size) + " its header declares";
            break;
        }
        got += size_t(n);
    }
    if (why.empty()) {
        // One more byte: the end of the data, where its CRC is checked, or a
        // sign that it inflates past its header.
        uint8_t extra = 0;
        const zip_int64_t n = zip_fread(file, &extra, 1);
        if (n > 0)
            why = "inflates to more than the " + std::to_string(entry.size) + " bytes its header declares";
        else if (n < 0)
            why = zip_file_strerror(file);
    }
    // The entry is closed whatever happened, and an earlier reason is kept over the one from
    // closing.
    if (zip_fclose(file) != 0 && why.empty()) why = "its data are damaged";
    if (!why.empty()) {
        error = full + ": " + why;
        return false;
    }
    out = std::move(data);
    return true;
}

// In the byte order of the names, since the map is sorted. Folders and special entries such as
// links are left out.
std::vector<std::string> AssetArchive::fileNames() const {
    std::vector<std::string> names;
    for (const auto& e : impl_->entries)
        if (e.second.kind == Kind::FILE) names.push_back(e.first);
    return names;
}

}  // namespace engine
