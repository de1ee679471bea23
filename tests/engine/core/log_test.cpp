// The console log: one line per call, captures, the log file, threads.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Checks what the log delivers to its two readable outputs: LogCapture objects, which collect
// lines while they exist, and a file chosen with Log::setFile. The file and the quiet flag are
// global settings, so tests that set them reset them before reading the file back.
TEST(LogTest, OneLinePerCallWithoutADoubledLineFeed) {
    LogCapture log;
    engine::log("KeyCode%d", 6);
    engine::log("navBntCallback\n");
    engine::log("two\nparts");
    engine::log("%s", std::string(3000, 'x').c_str());  // longer than any fixed buffer
    ASSERT_EQ(log.lines().size(), 4u);
    EXPECT_EQ(log.lines()[0], "KeyCode6");
    EXPECT_EQ(log.lines()[1], "navBntCallback");
    EXPECT_EQ(log.lines()[2], "two\nparts");
    EXPECT_EQ(log.lines()[3].size(), 3000u);
    EXPECT_TRUE(log.contains("KeyCode6"));
    // Counts lines that contain the text anywhere; only "KeyCode6" does.
    EXPECT_EQ(log.countContaining("Code"), 1u);
}

TEST(LogTest, NestedCapturesBothSeeLinesWhileTheyLive) {
    LogCapture outer;
    {
        LogCapture inner;
        engine::log("a");
        EXPECT_EQ(inner.count("a"), 1u);
    }
    // The inner capture is gone by now, and its end must not have detached the outer one.
    engine::log("b");
    EXPECT_EQ(outer.lines(), (std::vector<std::string>{"a", "b"}));
}

TEST(LogTest, TheFileGetsEveryLineEvenWhenQuiet) {
    TempDir dir;
    std::string path = dir.file("console.log");
    ASSERT_TRUE(Log::setFile(path));
    Log::setQuiet(true);
    engine::log("first %d", 1);
    engine::log("second\n");
    Log::setQuiet(false);
    // An empty path ends logging to the file, so the line logged next must be absent from it.
    ASSERT_TRUE(Log::setFile(""));
    engine::log("not in the file");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "first 1\nsecond\n");
}

TEST(LogTest, AnUnopenableFileIsReportedAndChangesNothing) {
    LogCapture log;
    EXPECT_FALSE(Log::setFile("/nonexistent-folder/x/console.log"));
    EXPECT_EQ(log.countContaining("LOG: "), 1u);
}

TEST(LogTest, LinesFromManyThreadsStayWhole) {
    TempDir dir;
    std::string path = dir.file("threads.log");
    ASSERT_TRUE(Log::setFile(path));
    Log::setQuiet(true);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t]() {
            for (int i = 0; i < 250; ++i) engine::log("HTTP: thread %d line %d of a fixed length", t, i);
        });
    // Every thread must finish before the file is detached below, or its remaining lines would be
    // missing from the count.
    for (auto& th : threads) th.join();
    Log::setQuiet(false);
    Log::setFile("");
    std::ifstream in(path);
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        ++count;
        // Start and end are both checked, so a line cut into by another thread shows up here or in
        // the total of 4 x 250 = 1000.
        EXPECT_EQ(line.rfind("HTTP: thread ", 0), 0u) << line;
        EXPECT_NE(line.find(" of a fixed length"), std::string::npos) << line;
    }
    EXPECT_EQ(count, 1000);
}

}  // namespace
