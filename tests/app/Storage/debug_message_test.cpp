// The debug log files: launch, record format, routing and read-back.
#include <sys/stat.h>

#include "app/support/AppFixture.h"
#include "engine/Log.h"

namespace {

// Exact comparison makes the space before the first line feed count, as well as both line feeds.
// The first record starts right after the empty line.
const char* const kHeader = "Init Debug Info \n\n";

// std::tm counts years from 1900 and months from 0, so at(2024, 3, 7, 9, 5, 3) holds tm_year 124
// and tm_mon 2. The fields not set here, such as the weekday, stay zero.
std::tm at(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

class DebugMessageTest : public apptest::AppFixture {
protected:
    // The folder comes first because both files are made inside it. The two names also decide the
    // routing: the one containing "Fire" is read back as index 0, the one containing "Ad" as index
    // 1.
    DebugMessage* launch() {
        DebugMessage* d = DebugMessage::GetInstance();
        d->createFolder("kiv");
        d->createFile("DebugInfoFire");
        d->createFile("DebugInfoAd");
        return d;
    }
};

TEST_F(DebugMessageTest, LaunchStartsBothFilesWithTheHeaderOnly) {
    engine::LogCapture log;
    DebugMessage* d = launch();
    EXPECT_EQ(readWritable("kiv/DebugInfoFire"), kHeader);
    EXPECT_EQ(readWritable("kiv/DebugInfoAd"), kHeader);
    EXPECT_TRUE(log.contains("DebugMessage : sessful create directory " + writableDir() + "kiv"));
    EXPECT_EQ(d->getDebugInfo(0), kHeader);
    EXPECT_EQ(d->getDebugInfo(1), kHeader);
}

TEST_F(DebugMessageTest, EachLaunchTruncatesTheFiles) {
    DebugMessage* d = launch();
    d->writeDebugInfo("firebase: view_menu\n");
    d->writeDebugInfo("ad shown\n");
    // Without these two checks the test could pass on files that never held more than the header.
    ASSERT_NE(readWritable("kiv/DebugInfoFire"), kHeader);
    ASSERT_NE(readWritable("kiv/DebugInfoAd"), kHeader);
    DebugMessage::resetForTests();
    launch();  // the folder exists already: still success
    EXPECT_EQ(readWritable("kiv/DebugInfoFire"), kHeader);
    EXPECT_EQ(readWritable("kiv/DebugInfoAd"), kHeader);
}

TEST_F(DebugMessageTest, RecordHasNoLeadingZerosAndGoesToTheFireFile) {
    DebugMessage* d = launch();
    // Every field but the year is a single digit, so any zero padding in the record would show.
    DebugMessage::setClockForTests([] { return at(2024, 3, 7, 9, 5, 3); });
    // Captured only from here on, so the list compared below holds the lines of one write and none
    // from the launch.
    engine::LogCapture log;
    d->writeDebugInfo("firebase: view_menu\n");
    EXPECT_EQ(readWritable("kiv/DebugInfoFire"),
              std::string(kHeader) + "2024/3/7/9:5:3:firebase: view_menu\n");
    EXPECT_EQ(readWritable("kiv/DebugInfoAd"), kHeader);
    // The whole list is compared, so order and number of lines matter. The log pads to two digits
    // ("03 07") where the file record does not ("3/7").
    const std::vector<std::string> expected = {
        "time year = 2024", "time:2024 03 07",
        "time:09 05 03",    "getSuitableFOpen:" + writableDir() + "kiv/DebugInfoFire",
        "文件写入成功",
    };
    EXPECT_EQ(log.lines(), expected);

    DebugMessage::setClockForTests([] { return at(2025, 12, 31, 23, 59, 59); });
    d->writeDebugInfo("firebase: select_content\n");
    // Index 2 is neither of the two slot numbers, and it reads the Fire file. The second record
    // follows the first, so a write appends.
    EXPECT_EQ(d->getDebugInfo(2), std::string(kHeader) +
                                      "2024/3/7/9:5:3:firebase: view_menu\n"
                                      "2025/12/31/23:59:59:firebase: select_content\n");
}

TEST_F(DebugMessageTest, OtherMessagesGoToTheAdFile) {
    DebugMessage* d = launch();
    DebugMessage::setClockForTests([] { return at(2024, 1, 2, 0, 0, 0); });
    // The text has no line feed, and the file then ends right after it: the record adds none of
    // its own.
    d->writeDebugInfo("banner loaded");
    d->writeDebugInfo("note firebase: inside\n");  // anywhere in the text counts
    EXPECT_EQ(readWritable("kiv/DebugInfoAd"), std::string(kHeader) + "2024/1/2/0:0:0:banner loaded");
    EXPECT_EQ(readWritable("kiv/DebugInfoFire"),
              std::string(kHeader) + "2024/1/2/0:0:0:note firebase: inside\n");
}

TEST_F(DebugMessageTest, RealClockStampHasTheYearFirst) {
    DebugMessage* d = launch();
    d->writeDebugInfo("firebase: x\n");
    // Cutting off the header leaves the stamp at the start of the body.
    const std::string body = readWritable("kiv/DebugInfoFire").substr(std::string(kHeader).size());
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // With start position 0, rfind can match only at the very beginning, so 0 means that the body
    // starts with the year and month.
    EXPECT_EQ(
        body.rfind(std::to_string(local.tm_year + 1900) + "/" + std::to_string(local.tm_mon + 1) + "/", 0),
        0u)
        << body;
}

TEST_F(DebugMessageTest, FileNamesAreRoutedByWhatTheyContain) {
    DebugMessage* d = DebugMessage::GetInstance();
    d->createFolder("kiv");
    d->createFile("AdFireLog");  // "Fire" is tested first
    d->createFile("Other");      // neither slot changes, but the file is started
    EXPECT_EQ(readWritable("kiv/AdFireLog"), kHeader);
    EXPECT_EQ(readWritable("kiv/Other"), kHeader);
    d->writeDebugInfo("firebase: a\n");
    EXPECT_NE(readWritable("kiv/AdFireLog"), kHeader);
    EXPECT_EQ(d->getDebugInfo(1), "");  // no ad file named
}

TEST_F(DebugMessageTest, MissingFileReadsEmpty) {
    DebugMessage* d = launch();
    // The slot still names the file after its removal, so this reads a missing file, not an
    // unnamed slot.
    std::filesystem::remove(writableDir() + "kiv/DebugInfoAd");
    engine::LogCapture log;
    EXPECT_EQ(d->getDebugInfo(1), "");
    EXPECT_TRUE(log.contains("pathKey:\n" + writableDir() + "kiv/DebugInfoAd"));
    EXPECT_TRUE(log.contains("debugInfo:"));  // the empty content after the line feed
}

TEST_F(DebugMessageTest, FolderThatCannotBeCreatedIsLoggedAndWritesFail) {
    // A plain file takes the folder's name, so the folder cannot be made and a path below it fails
    // with "Not a directory".
    writeWritable("kiv", "a file where the folder should be");
    engine::LogCapture log;
    DebugMessage* d = launch();
    EXPECT_TRUE(log.contains("DebugMessage : can not create directory " + writableDir() + "kiv"));
    log.clear();
    d->writeDebugInfo("firebase: view_menu\n");
    // The phrase, then which file and why.
    EXPECT_TRUE(log.contains("文件写入失败: " + writableDir() + "kiv/DebugInfoFire: Not a directory"));
    EXPECT_FALSE(log.contains("文件写入成功"));
    EXPECT_EQ(readWritable("kiv"), "a file where the folder should be");
}

TEST_F(DebugMessageTest, WriteDataAppendsAndReportsBadParameters) {
    DebugMessage* d = DebugMessage::GetInstance();
    const std::string path = writableDir() + "bytes.bin";
    // The zero in the middle shows that the write goes by length and does not stop at a zero byte.
    EXPECT_TRUE(d->writeDataToFile({'a', 0, 'b'}, path));
    EXPECT_TRUE(d->writeStringToFile("cd", path));
    // The length 5 is passed because a string built from the literal alone would end after "a".
    EXPECT_EQ(apptest::readFile(path), std::string("a\0bcd", 5));

    engine::LogCapture log;
    EXPECT_TRUE(d->writeDataToFile({}, path));  // reported, still attempted
    EXPECT_EQ(log.countContaining("Invalid parameters."), 1u);
    EXPECT_EQ(apptest::readFile(path), std::string("a\0bcd", 5));
    log.clear();
    EXPECT_FALSE(d->writeStringToFile("x", ""));
    EXPECT_EQ(log.countContaining("Invalid parameters."), 1u);
    // Missing parent folders are not created by a write; it reports failure.
    EXPECT_FALSE(d->writeStringToFile("x", writableDir() + "no/such/folder/file"));
    EXPECT_EQ(d->intToString(0), "0");
    EXPECT_EQ(d->intToString(1234567), "1234567");
}

}  // namespace
