/*
 * Splits the misuse lines of a captured log into expected and unexpected ones. An ExpectMisuse
 * scope notes, in the guard that was innermost when it began, which log lines were written while
 * it was open, and unexpected() leaves those out.
 */
#include "support/MisuseGuard.h"

#include <gtest/gtest.h>

#include "engine/Check.h"

namespace {
// The innermost guard alive (tests run on one thread).
MisuseLogGuard* g_current = nullptr;
}  // namespace

// Guards must end in the reverse order of their creation, since each one puts back its
// predecessor.
MisuseLogGuard::MisuseLogGuard() : outer_(g_current) { g_current = this; }

MisuseLogGuard::~MisuseLogGuard() { g_current = outer_; }

std::vector<std::string> MisuseLogGuard::unexpected() const {
    std::vector<std::string> out;
    const std::vector<std::string>& lines = capture_.lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!engine::isMisuseLine(lines[i])) continue;
        bool expected = false;
        // A scope that opened at 3 lines and closed at 5 covers indexes 3 and 4.
        for (const auto& range : expected_) expected = expected || (i >= range.first && i < range.second);
        if (!expected) out.push_back(lines[i]);
    }
    return out;
}

void MisuseLogGuard::verify() const {
    const std::vector<std::string> lines = unexpected();
    if (lines.empty()) return;
    std::string list;
    for (const std::string& l : lines) list += "\n  " + l;
    ADD_FAILURE() << "unexpected engine misuse (wrap a deliberate one in ExpectMisuse):" << list;
}

ExpectMisuse::ExpectMisuse() : guard_(g_current), reportsBefore_(engine::misuseReportCount()) {
    if (guard_) firstLine_ = guard_->capture_.lines().size();
    engine::beginExpectedMisuse();
}

ExpectMisuse::~ExpectMisuse() {
    engine::endExpectedMisuse();
    // Compared before use, so a guard that is no longer the current one is not touched.
    if (guard_ && g_current == guard_)
        guard_->expected_.emplace_back(firstLine_, guard_->capture_.lines().size());
    if (count() == 0) ADD_FAILURE() << "ExpectMisuse: no engine misuse was reported in this scope";
}

unsigned long ExpectMisuse::count() const { return engine::misuseReportCount() - reportsBefore_; }
