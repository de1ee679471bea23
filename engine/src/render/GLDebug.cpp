// The driver's debug output (KHR_debug) in builds with assertions: every GL
// call that fails is reported as it happens, by the driver's own message,
// which names the call ("GL_INVALID_ENUM in glEnable(...)").
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>

#include "engine/Log.h"
#include "render/GLCheck.h"

namespace engine::detail {

namespace {

void GL_APIENTRY onDebugMessage(GLenum, GLenum type, GLuint, GLenum severity, GLsizei, const GLchar* message,
                                const void*) {
    // Performance hints and notifications are not faults.
    const char* kind = type == GL_DEBUG_TYPE_ERROR_KHR                ? ""
                       : type == GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR_KHR ? "undefined behaviour: "
                       : severity == GL_DEBUG_SEVERITY_HIGH_KHR       ? "driver: "
                                                                      : nullptr;
    if (kind) engine::log("GL: %s%s", kind, message ? message : "");
}

}  // namespace

bool enableGLDebugOutput(void* (*getProcAddress)(const char*)) {
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions || !std::strstr(extensions, "GL_KHR_debug") || !getProcAddress) return false;
    auto setCallback =
        reinterpret_cast<PFNGLDEBUGMESSAGECALLBACKKHRPROC>(getProcAddress("glDebugMessageCallbackKHR"));
    if (!setCallback) return false;
    setCallback(onDebugMessage, nullptr);
    glEnable(GL_DEBUG_OUTPUT_KHR);
    // In the failing call's own thread and stack, for a debugger's backtrace.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS_KHR);
    return glGetError() == GL_NO_ERROR;
}

}  // namespace engine::detail
