// ZipWriter: zip archives built byte by byte for tests, sound or damaged on
// purpose (sizes that lie, names that leave the pack, entries that share
// their data), which no archiving tool would write.
//
//   ZipWriter z;
//   z.add("assets/kiv/Source.json", "[]");                    // deflated
//   z.add("assets/a.png", png, ZipWriter::kStored);
//   z.last().declaredSize = 10;                                // lies in both headers
//   std::vector<uint8_t> bytes = z.bytes();
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ZipWriter {
public:
    static constexpr uint16_t kStored = 0;
    static constexpr uint16_t kDeflated = 8;

    struct Entry {
        std::string name;
        std::string data;  // the file's bytes before compression
        uint16_t method = kDeflated;
        // What the headers say, when set (-1: the truth).
        int64_t declaredSize = -1;
        int64_t declaredCompressedSize = -1;
        int64_t declaredCrc = -1;
        uint16_t flags = 0;     // general purpose bits (bit 0: encrypted)
        uint32_t unixMode = 0;  // 0: no Unix attributes (a DOS entry)
        // The central directory points this entry at the local header and
        // data of entry `sharesDataOf` (no data of its own is written).
        int sharesDataOf = -1;
        // The central directory points this entry at the start of entry
        // `insideDataOf`'s data, which should then hold localRecord() of this
        // entry: two entries whose data overlap, both headers consistent.
        int insideDataOf = -1;
        // Compressed bytes to write instead of compressing `data`.
        bool rawData = false;
    };

    Entry& add(const std::string& name, const std::string& data, uint16_t method = kDeflated);
    Entry& last() { return entries_.back(); }
    std::vector<uint8_t> bytes() const;
    // The archive written to `path`; false when it cannot be.
    bool write(const std::string& path) const;

    // An entry's local header and data, as the archive holds them.
    static std::string localRecord(const Entry& e);
    // Raw deflate of `data` (no zlib header), as a zip entry holds it.
    static std::string deflate(const std::string& data);

private:
    std::vector<Entry> entries_;
};
