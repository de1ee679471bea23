// ZipWriter: local headers, data, central directory and its end record, as
// the zip format lays them out (no zip64, no data descriptors).
#include "support/ZipWriter.h"

#include <zlib.h>

#include <fstream>

namespace {

// Low byte first, as zip stores numbers: 0x1234 becomes 34 12. Bits above the lowest 16 are
// dropped.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void putBytes(std::vector<uint8_t>& out, const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }

}  // namespace

// The reference is to the stored copy, so fields set through it reach the archive. The next add
// may move the entries and leave it dangling.
ZipWriter::Entry& ZipWriter::add(const std::string& name, const std::string& data, uint16_t method) {
    Entry e;
    e.name = name;
    e.data = data;
    e.method = method;
    entries_.push_back(e);
    return entries_.back();
}

// Window bits of -15 select raw deflate. The output is sized by deflateBound, which is enough for
// a single Z_FINISH call to complete, and then cut to the bytes produced.
std::string ZipWriter::deflate(const std::string& data) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, uLong(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = uInt(out.size());
    ::deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

namespace {

// What an entry's headers state, and the bytes stored for it. bytes() keeps one per entry, at the
// same index as in entries_.
struct Written {
    uint32_t offset, crc, size, compressed;
    std::string stored;
};

// CRC and size describe the data before compression, the compressed size what is stored. A
// declared value of 0 or more replaces only the header field: 100 bytes with declaredSize 10 are
// still written in full. bytes() fills in the offset.
Written facts(const ZipWriter::Entry& e) {
    Written w;
    w.stored = e.rawData ? e.data : e.method == ZipWriter::kDeflated ? ZipWriter::deflate(e.data) : e.data;
    w.offset = 0;
    w.crc = e.declaredCrc >= 0
                ? uint32_t(e.declaredCrc)
                : uint32_t(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), uInt(e.data.size())));
    w.size = e.declaredSize >= 0 ? uint32_t(e.declaredSize) : uint32_t(e.data.size());
    w.compressed =
        e.declaredCompressedSize >= 0 ? uint32_t(e.declaredCompressedSize) : uint32_t(w.stored.size());
    return w;
}

// The fields before the name take 30 bytes, a figure bytes() relies on to find where an entry's
// data starts.
void putLocal(std::vector<uint8_t>& out, const ZipWriter::Entry& e, const Written& w) {
    put32(out, 0x04034b50);
    put16(out, 20);  // version needed
    put16(out, e.flags);
    put16(out, e.method);
    put16(out, 0);     // time
    put16(out, 0x21);  // date: 1980-01-01
    put32(out, w.crc);
    put32(out, w.compressed);
    put32(out, w.size);
    put16(out, uint32_t(e.name.size()));
    put16(out, 0);  // extra field
    putBytes(out, e.name);
    putBytes(out, w.stored);
}

}  // namespace

std::string ZipWriter::localRecord(const Entry& e) {
    std::vector<uint8_t> out;
    putLocal(out, e, facts(e));
    return std::string(out.begin(), out.end());
}

// Local records come first, then the directory that points back at them. sharesDataOf and
// insideDataOf must name an earlier entry, since written holds only those already handled.
std::vector<uint8_t> ZipWriter::bytes() const {
    std::vector<uint8_t> out;
    std::vector<Written> written;
    for (const Entry& e : entries_) {
        if (e.sharesDataOf >= 0) {
            // Offset, CRC and sizes are all taken from the other entry, so this entry's own data
            // and declared values go unused; its name, method and flags still go into the
            // directory.
            written.push_back(written[size_t(e.sharesDataOf)]);
            continue;
        }
        Written w = facts(e);
        if (e.insideDataOf >= 0) {
            const Entry& host = entries_[size_t(e.insideDataOf)];
            // Skips the host's header and name: a host at offset 0 named "a.bin" has its data at 0
            // + 30 + 5 = 35.
            w.offset = written[size_t(e.insideDataOf)].offset + 30 + uint32_t(host.name.size());
            written.push_back(w);
            continue;
        }
        w.offset = uint32_t(out.size());
        putLocal(out, e, w);
        written.push_back(w);
    }
    const uint32_t directory = uint32_t(out.size());
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        const Written& w = written[i];
        put32(out, 0x02014b50);
        // The high byte names the system, 3 for Unix, which tells readers that the upper half of
        // the external attributes below holds the file mode.
        put16(out, e.unixMode ? (3u << 8) | 20 : 20);  // made by: Unix or DOS
        put16(out, 20);
        put16(out, e.flags);
        put16(out, e.method);
        put16(out, 0);
        put16(out, 0x21);
        put32(out, w.crc);
        put32(out, w.compressed);
        put32(out, w.size);
        put16(out, uint32_t(e.name.size()));
        put16(out, 0);  // extra
        put16(out, 0);  // comment
        put16(out, 0);  // disk
        put16(out, 0);  // internal attributes
        put32(out, e.unixMode << 16);
        put32(out, w.offset);
        putBytes(out, e.name);
    }
    // Taken before the end record is appended, so it covers the directory entries alone.
    const uint32_t directorySize = uint32_t(out.size()) - directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, uint32_t(entries_.size()));
    put16(out, uint32_t(entries_.size()));
    put32(out, directorySize);
    put32(out, directory);
    put16(out, 0);
    return out;
}

bool ZipWriter::write(const std::string& path) const {
    const std::vector<uint8_t> b = bytes();
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    // A failed open needs no check of its own: the stream stays in a failed state, write does
    // nothing and the result is false.
    return bool(f);
}
