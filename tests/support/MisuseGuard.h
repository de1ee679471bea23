// Engine misuse in tests: a guard that fails a test on an unexpected misuse
// line, and a scope for tests that provoke one on purpose.
//
//   {
//       ExpectMisuse misuse;        // fails the test if nothing is reported
//       node->addChild(nullptr);
//   }
//   EXPECT_EQ(log.countContaining("NODE: "), 1u);
//
// EngineTest and the app fixtures hold a MisuseLogGuard for the whole test
// and call verify() in TearDown. An ExpectMisuse scope also keeps a build
// with assertions from aborting (engine/Check.h).
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"

class MisuseLogGuard {
public:
    MisuseLogGuard();
    ~MisuseLogGuard();
    MisuseLogGuard(const MisuseLogGuard&) = delete;
    MisuseLogGuard& operator=(const MisuseLogGuard&) = delete;

    // Misuse lines logged since the guard began, outside ExpectMisuse scopes.
    std::vector<std::string> unexpected() const;
    // A test failure listing them, if there are any.
    void verify() const;

private:
    friend class ExpectMisuse;
    engine::LogCapture capture_;
    std::vector<std::pair<size_t, size_t>> expected_;  // line ranges [begin, end)
    MisuseLogGuard* outer_ = nullptr;
};

class ExpectMisuse {
public:
    ExpectMisuse();
    ~ExpectMisuse();
    ExpectMisuse(const ExpectMisuse&) = delete;
    ExpectMisuse& operator=(const ExpectMisuse&) = delete;

    // Misuse reports so far in this scope.
    unsigned long count() const;

private:
    MisuseLogGuard* guard_;
    size_t firstLine_ = 0;
    unsigned long reportsBefore_;
};
