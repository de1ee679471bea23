// The pack read from an app's archive: what is under assets/, sizes from the
// headers, and one reason for every damaged or hostile archive.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <random>

#include "engine/AssetArchive.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/TextureCache.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

using engine::AssetArchive;
using engine::AssetSource;
using engine::FileUtils;
using engine::LogCapture;
using Kind = engine::AssetSource::Kind;

namespace {

// Checks the archive reader by itself on archives built in memory, then behind FileUtils and
// TextureCache on archives written to a temporary folder. Opening judges names and headers and
// refuses the archive as a whole, while a fault in one entry's data or size limit comes out when
// that entry is read. Many cases take the same sound archive and change one thing, which ties the
// expected message to that change. The later tests switch the asset root of the shared FileUtils
// instance, so their fixture puts it back afterwards.
std::shared_ptr<AssetArchive> open(const ZipWriter& z, std::string& error) {
    return AssetArchive::openBytes(z.bytes(), "app.zip", error);
}

// A sound archive laid out as an app's: a manifest beside the pack.
ZipWriter soundArchive() {
    // Four entries, numbered from 0, so the next one added is number 4. The cases that set
    // sharesDataOf or insideDataOf to 4 rely on this; adding an entry here means changing them
    // too.
    ZipWriter z;
    // Stands outside assets/, so a lookup by this name must find nothing.
    z.add("AndroidManifest.xml", "<manifest/>");
    // 10000 bytes in all, the size the later tests expect and set their limits around.
    z.add("assets/kiv/Source.json", std::string(5000, '[') + std::string(5000, ']'));
    z.add("assets/kiv/res/common/ui/a.png", "not really a png", ZipWriter::kStored);
    // The closing slash makes this a folder entry. The kiv folders have no entries of their own
    // and are known only from the names of the files in them.
    z.add("assets/fonts/", "", ZipWriter::kStored);
    return z;
}

// Incompressible bytes: compressed data that a header may claim inflate to
// a great deal, without anything having to inflate.
std::string noise(size_t n) {
    // The seed is fixed, so every run gets the same bytes.
    std::mt19937 random(7);
    std::string s(n, '\0');
    for (char& c : s) c = char(random());
    return s;
}

}  // namespace

TEST(AssetArchiveTest, ReadsThePackUnderAssetsWithSizesFromTheHeaders) {
    std::string error;
    auto archive = open(soundArchive(), error);
    ASSERT_TRUE(archive) << error;
    // The root is the name given to openBytes with "!/assets/" after it; messages about single
    // entries begin with it.
    EXPECT_EQ(archive->root(), "app.zip!/assets/");

    uint64_t size = 0;
    EXPECT_EQ(archive->lookUp("kiv/Source.json", &size), Kind::FILE);
    EXPECT_EQ(size, 10000u);
    EXPECT_EQ(archive->lookUp("kiv/res/common/ui/a.png", &size), Kind::FILE);
    EXPECT_EQ(size, 16u);
    for (const char* folder : {"", "kiv", "kiv/res/common", "kiv/res/common/ui/", "fonts"})
        EXPECT_EQ(archive->lookUp(folder), Kind::DIRECTORY) << folder;
    // "ki" and "kiv/Source" begin like real names but end in the middle of a path part, so
    // matching by plain prefix would wrongly find them.
    for (const char* missing : {"kiv/res/common/ui/b.png", "AndroidManifest.xml", "ki", "kiv/Source"})
        EXPECT_EQ(archive->lookUp(missing), Kind::MISSING) << missing;
    // Files only, named from assets/ on: neither the fonts folder nor the manifest is listed.
    EXPECT_EQ(archive->fileNames(), (std::vector<std::string>{"kiv/Source.json", "kiv/res/common/ui/a.png"}));

    std::vector<uint8_t> out;
    ASSERT_TRUE(archive->read("kiv/Source.json", out, error)) << error;
    EXPECT_EQ(std::string(out.begin(), out.end()), std::string(5000, '[') + std::string(5000, ']'));
    // The same vector is used again, so a read has to replace what was in it, not add to it.
    ASSERT_TRUE(archive->read("kiv/res/common/ui/a.png", out, error)) << error;
    EXPECT_EQ(std::string(out.begin(), out.end()), "not really a png");
    // A folder and a missing name both fail, but each with its own reason.
    EXPECT_FALSE(archive->read("kiv", out, error));
    EXPECT_EQ(error, "app.zip!/assets/kiv: a folder");
    EXPECT_FALSE(archive->read("gone.png", out, error));
    EXPECT_EQ(error, "app.zip!/assets/gone.png: no such file");
}

TEST(AssetArchiveTest, DamagedAndHostileArchivesAreRefusedWithOneReason) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string reason;
    };
    // Applies one change to a fresh sound archive, so no case sees the change of another.
    auto with = [](const std::function<void(ZipWriter&)>& change) {
        ZipWriter z = soundArchive();
        change(z);
        return z.bytes();
    };
    std::vector<uint8_t> sound = soundArchive().bytes();
    // A zip file keeps its directory at the end, so the first half has lost the list of entries.
    std::vector<uint8_t> cut(sound.begin(), sound.begin() + long(sound.size() / 2));
    std::vector<Case> cases = {
        {"cut short", cut, "app.zip: not a zip archive, or cut short (Not a zip archive)"},
        {"empty", {}, "app.zip: nothing under assets/ (the pack must be in the archive's assets/ folder)"},
        {"not a zip",
         {'h', 'e', 'l', 'l', 'o'},
         "app.zip: not a zip archive, or cut short (Not a zip archive)"},
        {"a name going up", with([](ZipWriter& z) { z.add("assets/../evil.txt", "x"); }),
         "app.zip: entry \"assets/../evil.txt\" has a \"..\" in its name (it would name a file outside the "
         "pack)"},
        {"a name above the archive", with([](ZipWriter& z) { z.add("../evil.txt", "x"); }),
         "app.zip: entry \"../evil.txt\" has a \"..\" in its name (it would name a file outside the pack)"},
        {"an absolute name", with([](ZipWriter& z) { z.add("/etc/passwd", "x"); }),
         "app.zip: entry \"/etc/passwd\" has an absolute name"},
        {"a dot folder", with([](ZipWriter& z) { z.add("assets/./kiv/x", "x"); }),
         "app.zip: entry \"assets/./kiv/x\" has a \".\" in its name"},
        {"two of a name", with([](ZipWriter& z) { z.add("assets/kiv/Source.json", "[]"); }),
         "app.zip: two entries have the same name"},
        {"a file and a folder", with([](ZipWriter& z) { z.add("assets/kiv/res", "x"); }),
         "app.zip: \"assets/kiv/res\" is both a file and a folder"},
        {"encrypted", with([](ZipWriter& z) { z.add("assets/secret", "x").flags = 1; }),
         "app.zip: entry \"assets/secret\" is encrypted"},
        {"another compression", with([](ZipWriter& z) { z.add("assets/b", "BZh9", 12).rawData = true; }),
         "app.zip: entry \"assets/b\" is compressed with method 12 (only stored and deflated entries are "
         "read)"},
        {"stored with two sizes", with([](ZipWriter& z) { z.add("assets/s", "abc", 0).declaredSize = 30; }),
         "app.zip: entry \"assets/s\" is stored but declares 30 bytes in 3"},
        {"more than deflate can make",
         with([](ZipWriter& z) { z.add("assets/bomb", std::string(100, 'x')).declaredSize = 3000000000; }),
         "app.zip: entry \"assets/bomb\" declares 3000000000 bytes in 6 compressed (a zip bomb)"},
        {"entries sharing their data", with([](ZipWriter& z) {
             // Entry 4 is the megabyte of zeros just added. Eight more entries claim its data as
             // their own, so one short run of compressed bytes would count nine times.
             z.add("assets/kernel", std::string(1 << 20, '\0'));
             for (int i = 0; i < 8; ++i) z.add("assets/copy" + std::to_string(i), "").sharesDataOf = 4;
         }),
         "app.zip: damaged: its headers disagree (Zip archive inconsistent)"},
        {"an entry inside another's data", with([](ZipWriter& z) {
             // The whole local record of assets/inner, header and data, becomes the content of
             // assets/outer. It is stored, not deflated, so those bytes stand in the file
             // unchanged. The entry added last points at them and finds a header of its own name
             // and size there, which leaves the overlap, not a disagreement between headers, as
             // the reason to refuse.
             ZipWriter::Entry inner;
             inner.name = "assets/inner";
             inner.data = std::string(1000, 'i');
             inner.method = ZipWriter::kStored;
             z.add("assets/outer", ZipWriter::localRecord(inner), ZipWriter::kStored);
             z.add(inner.name, inner.data, ZipWriter::kStored).insideDataOf = 4;
         }),
         "app.zip: the entries' data overlap or run past the end of the file (a zip bomb)"},
        {"data past the end of the file",
         with([](ZipWriter& z) { z.add("assets/long", "x").declaredCompressedSize = 10 << 20; }),
         "app.zip: not a zip archive, or cut short (Not a zip archive)"},
        {"nothing under assets/",
         [] {
             // Starts from an empty writer, because the sound archive already has files under
             // assets/.
             ZipWriter z;
             z.add("kiv/Source.json", "[]");
             return z.bytes();
         }(),
         "app.zip: nothing under assets/ (the pack must be in the archive's assets/ folder)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(AssetArchive::openBytes(c.bytes, "app.zip", error));
        EXPECT_EQ(error, c.reason);
        // Whatever its words, a reason names the archive first and stays on one line.
        EXPECT_EQ(error.rfind("app.zip: ", 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// Here the archive opens in every case, and the damaged entry fails only when it is read, leaving
// its neighbours readable.
TEST(AssetArchiveTest, AFileIsReadOnlyWhenItsDataAgreeWithItsHeader) {
    struct Case {
        const char* what;
        // Runs on the entry that add returned, before the archive's bytes are made, so the writer
        // lays out the altered fields.
        std::function<void(ZipWriter::Entry&)> damage;
        std::string data;
        uint16_t method;
        std::string reason;
    };
    // The declared sizes have to be ones deflate could reach, or opening would already refuse the
    // archive: "hello" deflates to 7 bytes, and 5000 out of 7 is about 714 to 1, below deflate's
    // limit of roughly 1032 to 1. The wrong CRC is tried with both methods because stored data are
    // never inflated.
    const std::vector<Case> cases = {
        {"inflating past its header", [](ZipWriter::Entry& e) { e.declaredSize = 100; },
         std::string(100000, 'a'), ZipWriter::kDeflated,
         "inflates to more than the 100 bytes its header declares"},
        {"inflating short of its header", [](ZipWriter::Entry& e) { e.declaredSize = 5000; }, "hello",
         ZipWriter::kDeflated, "inflates to 5 bytes, fewer than the 5000 its header declares"},
        {"a wrong CRC", [](ZipWriter::Entry& e) { e.declaredCrc = 1234; }, "some text", ZipWriter::kDeflated,
         "CRC error"},
        {"a wrong CRC, stored", [](ZipWriter::Entry& e) { e.declaredCrc = 1234; }, "some text",
         ZipWriter::kStored, "CRC error"},
        {"larger than a file may be",
         [](ZipWriter::Entry& e) {
             // The noise goes in as if it were already compressed: 300 KiB claiming 300 MiB, or
             // 314572800 bytes. That is 1024 to 1, just within deflate's reach, so the archive
             // opens and the limit for a single file is what stops the read.
             e.rawData = true;
             e.declaredSize = int64_t(300) << 20;
         },
         noise(300 << 10), ZipWriter::kDeflated,
         "declares 314572800 bytes, more than the 128 MiB a file may have"},
        {"a symbolic link", [](ZipWriter::Entry& e) { e.unixMode = S_IFLNK | 0777; }, "../../etc/passwd",
         ZipWriter::kStored, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZipWriter z = soundArchive();
        c.damage(z.add("assets/damaged", c.data, c.method));
        std::string error;
        auto archive = open(z, error);
        ASSERT_TRUE(archive) << error;
        // Filled beforehand, to show that a failed read empties the vector and leaves no old bytes
        // for the caller.
        std::vector<uint8_t> out{1, 2, 3};
        EXPECT_FALSE(archive->read("damaged", out, error));
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(error, "app.zip!/assets/damaged: " + c.reason);
        // The rest of the archive is unharmed.
        EXPECT_TRUE(archive->read("kiv/res/common/ui/a.png", out, error)) << error;
    }
}

// FileUtils and TextureCache are shared by the whole process, so what a test changes in them has
// to be undone before the next one runs.
class AssetArchiveFilesTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = files()->getAssetRoot(); }
    void TearDown() override {
        // Textures go first and the pool is drained after them, so that nothing loaded from this
        // test's archive stays for the next test.
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::PoolManager::drain();
        files()->setAssetRoot(saved_);
    }
    static FileUtils* files() { return FileUtils::getInstance(); }
    // Each test has its own fixture object and so its own folder. It is destroyed after TearDown,
    // when the asset root has already been set back.
    TempDir dir_;
    std::string saved_;
};

TEST_F(AssetArchiveFilesTest, PathsUnderTheRootAreTheArchivesAndEveryOtherPathTheDisks) {
    const std::string zip = dir_.file("app.apk");
    ASSERT_TRUE(soundArchive().write(zip));
    // Below "writable" this has the relative path kiv/DebugInfoFire, which is read again at the
    // end, once that folder has become the root.
    const std::string outside = dir_.writeText("writable/kiv/DebugInfoFire", "on the disk");
    std::string error;
    ASSERT_TRUE(files()->useAssets(zip, error)) << error;
    EXPECT_EQ(files()->getAssetRoot(), zip + "!/assets/");
    EXPECT_EQ(files()->fullPathForFilename("kiv/Source.json"), zip + "!/assets/kiv/Source.json");

    EXPECT_TRUE(files()->isFileExist("kiv/Source.json"));
    // A full path that begins with the root reaches the same entries as a relative one.
    EXPECT_TRUE(files()->isFileExist(zip + "!/assets/kiv/res/common/ui/a.png"));
    EXPECT_FALSE(files()->isFileExist("kiv"));
    EXPECT_TRUE(files()->isDirectoryExist("kiv/res"));
    // The root itself is found without its closing slash too.
    EXPECT_TRUE(files()->isDirectoryExist(zip + "!/assets"));
    EXPECT_FALSE(files()->isDirectoryExist("kiv/Source.json"));
    EXPECT_EQ(files()->getStringFromFile("kiv/res/common/ui/a.png"), "not really a png");
    uint64_t size = 0;
    EXPECT_TRUE(files()->getFileSize("kiv/Source.json", size));
    EXPECT_EQ(size, 10000u);
    EXPECT_FALSE(files()->getFileSize("kiv", size));
    // The writable folder is the disk's.
    EXPECT_TRUE(files()->isFileExist(outside));
    EXPECT_EQ(files()->getStringFromFile(outside), "on the disk");
    {
        LogCapture log;
        EXPECT_FALSE(files()->createDirectory("kiv/new"));
        // The folder is already there, so this succeeds and logs nothing. The two refused calls
        // around it account for the count of 2.
        EXPECT_TRUE(files()->createDirectory("kiv"));
        EXPECT_FALSE(files()->removeFile("kiv/Source.json"));
        EXPECT_EQ(log.countContaining("the packaged data are read-only"), 2u);
        EXPECT_TRUE(files()->isFileExist("kiv/Source.json"));
    }

    // Refused, the archive changes nothing; a folder goes back to the disk.
    ZipWriter bad = soundArchive();
    bad.add("assets/../x", "x");
    ASSERT_TRUE(bad.write(dir_.file("bad.zip")));
    EXPECT_FALSE(files()->useAssets(dir_.file("bad.zip"), error));
    // Through useAssets the reason begins with "the assets archive" and the full path, in place of
    // the bare archive name.
    EXPECT_EQ(error,
              "the assets archive " + dir_.file("bad.zip") +
                  ": entry \"assets/../x\" has a \"..\" in its name (it would name a file outside the pack)");
    EXPECT_FALSE(files()->useAssets(dir_.file("missing.zip"), error));
    EXPECT_EQ(error, "the assets folder " + dir_.file("missing.zip") + " does not exist");
    // Both failed calls have left the first archive in use.
    EXPECT_EQ(files()->getAssetRoot(), zip + "!/assets/");
    ASSERT_TRUE(files()->useAssets(dir_.file("writable"), error)) << error;
    // No source is set when the assets are a plain folder; files then come straight from the disk.
    EXPECT_EQ(files()->getAssetSource(), nullptr);
    EXPECT_EQ(files()->getStringFromFile("kiv/DebugInfoFire"), "on the disk");
}

TEST_F(AssetArchiveFilesTest, TheFileRulesHoldForTheArchivesEntries) {
    ZipWriter z = soundArchive();
    // Stored with the mode of a symbolic link, its data being the target path. It must be refused
    // as a link, not read as a picture or followed.
    z.add("assets/link.png", "../../etc/passwd", ZipWriter::kStored).unixMode = S_IFLNK | 0777;
    const std::string zip = dir_.file("app.apk");
    ASSERT_TRUE(z.write(zip));
    std::string error;
    ASSERT_TRUE(files()->useAssets(zip, error)) << error;
    const std::string root = zip + "!/assets/";
    struct Case {
        std::string path;
        // The largest size the read accepts, itself included: 10000 bytes pass a limit of 10000
        // and fail one of 9999.
        size_t limit;
        std::string line;  // "" for a file that reads
    };
    // Dots are allowed as long as the path stays in the pack: "kiv/./res/../Source.json" comes
    // back to a real file, while "kiv/../../outside.txt" goes down one level and up two. The
    // message shows the path as it was asked for, not as resolved.
    const std::vector<Case> cases = {
        {"kiv/Source.json", 10000, ""},
        {"kiv/./res/../Source.json", 10000, ""},
        {"kiv/Source.json", 9999,
         "FILEIO: cannot read " + root +
             "kiv/Source.json: 10000 bytes, more than the 9999 bytes it may have"},
        {"kiv/../../outside.txt", 10000,
         "FILEIO: cannot read " + root +
             "kiv/../../outside.txt: it lies outside the pack (\"../\" climbs out of it)"},
        {"link.png", 10000,
         "FILEIO: cannot read " + root +
             "link.png: not a regular file (a link or a special entry of the archive)"},
        {"kiv", 10000, "FILEIO: cannot read " + root + "kiv: not a regular file (a folder)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture log;
        const std::vector<uint8_t> data = files()->getDataFromFile(c.path, c.limit);
        // Existence does not depend on the limit. The case with 9999 is refused only for its size,
        // so its file still exists; the link, the folder and the path leading outside do not count
        // as files.
        EXPECT_EQ(files()->isFileExist(c.path), c.line.empty() || c.limit < 10000);
        if (c.line.empty()) {
            EXPECT_EQ(data.size(), 10000u);
            EXPECT_TRUE(log.lines().empty());
        } else {
            EXPECT_TRUE(data.empty());
            // A refusal logs exactly one line, and a successful read logs none.
            EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
        }
    }
}

TEST_F(AssetArchiveFilesTest, APictureOverTheLimitIsRefusedFromItsHeaderAndOnce) {
    ZipWriter z = soundArchive();
    ZipWriter::Entry& big = z.add("assets/big.png", noise(130 << 10));
    big.rawData = true;
    // 130 KiB of noise claims 130 MiB, or 136314880 bytes, just over the 128 MiB limit
    // (134217728). At 1024 to 1 it is still a size deflate could reach, so the archive itself
    // opens.
    big.declaredSize = int64_t(130) << 20;
    const std::string zip = dir_.file("app.apk");
    ASSERT_TRUE(z.write(zip));
    std::string error;
    ASSERT_TRUE(files()->useAssets(zip, error)) << error;
    LogCapture log;
    EXPECT_EQ(engine::TextureCache::getInstance()->addImage("big.png"), nullptr);
    // The second request must fail again without a second line in the log.
    EXPECT_EQ(engine::TextureCache::getInstance()->addImage("big.png"), nullptr);
    // The message gives the declared size. Had the entry been inflated, the noise would have
    // failed as bad data with some other reason.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"TEXTURE: cannot decode " + zip +
                                                     "!/assets/big.png: file too large (136314880 bytes, at "
                                                     "most 128 MiB)"}))
        << "the entry was read, or reported twice";
}
