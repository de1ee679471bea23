// Runs `body` with writes limited to `bytes` per file: write() then fails
// with EFBIG, for root as for anyone (a full disk, where chmod would not
// stop root). SIGXFSZ is ignored meanwhile; both are restored after.
#pragma once

#include <sys/resource.h>

#include <functional>

void withFileSizeLimit(rlim_t bytes, const std::function<void()>& body);
