// App fixture with the real JVM: the desktop Java side on the class path, a
// call log per test, the debug log files started as at launch, and a fixed
// clock for their records so that a record can be compared to the byte.
#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/NetworkTool.h"
#include "app/support/AppFixture.h"
#include "app/support/JavaCallLog.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "jvm/JvmHost.h"

namespace platformtest {

using apptest::JavaCall;

// The record stamp every test sees: 2026/3/7/9:5:12:
inline std::tm fixedTime() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 12;
    return t;
}
inline const char* kStamp = "2026/3/7/9:5:12:";
inline const char* kHeader = "Init Debug Info \n\n";

// The answers of the desktop Java side that tests change.
inline const std::vector<const char*>& answerProperties() {
    static const std::vector<const char*> names = {"androidVersion",     "statusBarHeightInHome",
                                                   "bottomStatusHeight", "deviceType",
                                                   "deviceOn",           "osVersion",
                                                   "throwFrom"};
    return names;
}

class JavaFixture : public apptest::AppFixture {
protected:
    explicit JavaFixture(std::string classPath = desktop::JvmHost::defaultClassPath())
        : classPath_(std::move(classPath)) {}

    void SetUp() override {
        AppFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(desktop::JvmHost::start(classPath_)) << "the JVM does not start with " << classPath_;
        for (const char* name : answerProperties()) desktop::JvmHost::clearSystemProperty(name);
        callLog_ = writableDir() + "calls.jsonl";
        ASSERT_TRUE(desktop::JvmHost::setSystemProperty("callLog", callLog_));

        DebugMessage::setClockForTests(fixedTime);
        DebugMessage::GetInstance()->createFolder("kiv");
        DebugMessage::GetInstance()->createFile("DebugInfoFire");
        DebugMessage::GetInstance()->createFile("DebugInfoAd");
    }

    void TearDown() override {
        desktop::JvmHost::clearSystemProperty("callLog");
        for (const char* name : answerProperties()) desktop::JvmHost::clearSystemProperty(name);
        engine::HttpClient::destroyInstance();
        engine::Director::reset();
        AppFixture::TearDown();
    }

    void answer(const std::string& property, const std::string& value) {
        ASSERT_TRUE(desktop::JvmHost::setSystemProperty(property, value));
    }

    // Every Java call since the test began, in order.
    std::vector<JavaCall> calls() const { return apptest::parseJavaCallLog(apptest::readFile(callLog_)); }

    // The single call of the test; a failure when there is not exactly one.
    JavaCall onlyCall() const {
        std::vector<JavaCall> all = calls();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? JavaCall{} : all.back();
    }

    // Content of "DebugInfoFire" after its header.
    std::string fireRecords() {
        const std::string text = readWritable("kiv/DebugInfoFire");
        EXPECT_EQ(text.compare(0, std::string(kHeader).size(), kHeader), 0) << text;
        return text.size() >= std::string(kHeader).size() ? text.substr(std::string(kHeader).size()) : "";
    }

private:
    std::string classPath_;
    std::string callLog_;
};

}  // namespace platformtest
