// glCheck: every GL call checked in debug builds, free in release.
#pragma once

#include <GLES2/gl2.h>

namespace engine::detail {

// Logs one "GL: " line naming the call and the error; returns true when the
// call left no error.
bool checkGLError(const char* call, const char* file, int line);

}  // namespace engine::detail

#ifndef NDEBUG
#define glCheck(expr)                                              \
    do {                                                           \
        expr;                                                      \
        ::engine::detail::checkGLError(#expr, __FILE__, __LINE__); \
    } while (false)
#else
#define glCheck(expr) (expr)
#endif
