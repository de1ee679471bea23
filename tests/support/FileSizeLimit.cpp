/*
 * Makes large writes fail on demand by lowering the process's file size limit around a callback.
 */
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>
#include <signal.h>

void withFileSizeLimit(rlim_t bytes, const std::function<void()>& body) {
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    struct rlimit small = saved;
    // Only the soft limit changes, so it can be raised again afterwards without privilege.
    small.rlim_cur = bytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    body();
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);
}
