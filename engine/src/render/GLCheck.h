// GL errors in builds with assertions, free in release: the surfaces turn on
// the driver's debug output (enableGLDebugOutput), which reports every
// failing call by name as it happens; where the driver lacks it, glCheck()
// and the frame's own check name the place.
#pragma once

#include <GLES2/gl2.h>

namespace engine::detail {

// Logs one "GL: " line naming the call and the error; returns true when the
// call left no error.
bool checkGLError(const char* call, const char* file, int line);

// On the current context: every error the driver reports becomes one "GL: "
// line naming the call. False when the driver has no KHR_debug.
bool enableGLDebugOutput(void* (*getProcAddress)(const char*));

#ifndef NDEBUG
constexpr bool kGLDebugOutput = true;
#else
constexpr bool kGLDebugOutput = false;
#endif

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
