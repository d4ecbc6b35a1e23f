#include <GL/glew.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/check.hpp"
#include "platform/context.hpp"

namespace Sarn {

namespace {

// The callback is handed to glDebugMessageCallback as it is: its parameters must stay those of
// GLDEBUGPROC.
[[maybe_unused]] const GLDEBUGPROC callback_type_check = &Context::debug_callback;

const char* severity_text(GLenum severity) {
    switch (severity) {
        case GL_DEBUG_SEVERITY_HIGH: return "high severity issue";
        case GL_DEBUG_SEVERITY_MEDIUM: return "medium severity issue";
        case GL_DEBUG_SEVERITY_LOW: return "low severity issue";
        case GL_DEBUG_SEVERITY_NOTIFICATION: return "notification";
        default: return nullptr;
    }
}

const char* source_text(GLenum source) {
    switch (source) {
        case GL_DEBUG_SOURCE_API: return "OpenGL API";
        case GL_DEBUG_SOURCE_WINDOW_SYSTEM: return "the windowing system API";
        case GL_DEBUG_SOURCE_SHADER_COMPILER: return "a shader compiler";
        case GL_DEBUG_SOURCE_THIRD_PARTY: return "a third party";
        case GL_DEBUG_SOURCE_APPLICATION: return "a user";
        case GL_DEBUG_SOURCE_OTHER: return "<unknown>";
        default: return nullptr;
    }
}

const char* type_text(GLenum type) {
    switch (type) {
        case GL_DEBUG_TYPE_ERROR: return "error";
        case GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR: return "deprecated";
        case GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR: return "undefined behavior";
        case GL_DEBUG_TYPE_PORTABILITY: return "portability";
        case GL_DEBUG_TYPE_PERFORMANCE: return "performance issue";
        case GL_DEBUG_TYPE_OTHER: return "other";
        case GL_DEBUG_TYPE_MARKER: return "command stream annotation";
        case GL_DEBUG_TYPE_PUSH_GROUP: return "push group";
        case GL_DEBUG_TYPE_POP_GROUP: return "pop group";
        default: return nullptr;
    }
}

}  // namespace

std::optional<std::string> Context::debug_message_line(unsigned int source, unsigned int type,
                                                       unsigned int id, unsigned int severity,
                                                       const char* message, const void* user_pointer) {
    // Buffer-placement notes that some drivers send for every buffer; they say nothing wrong.
    if (id == 131185 || id == 131186 || id == 131218) return std::nullopt;
    const char* severity_name = severity_text(severity);
    if (severity_name == nullptr) {
        check(false, "Implementation error!");
        return std::nullopt;
    }
    const char* source_name = source_text(source);
    if (source_name == nullptr) {
        check(false, "Implementation error!");
        return std::nullopt;
    }
    const char* type_name = type_text(type);
    if (type_name == nullptr) {
        check(false, "Implementation error!");
        return std::nullopt;
    }
    // The pointer is written as 0x and 16 upper-case hex digits; "%p" would add its own "0x"
    // on this C library and print it twice.
    const char* format = "Sarn context 0x%016" PRIXPTR " received %s (%s) from %s: \"%s\"";
    const auto address = reinterpret_cast<std::uintptr_t>(user_pointer);
    const char* text = message != nullptr ? message : "";
    int length = std::snprintf(nullptr, 0, format, address, severity_name, type_name, source_name, text);
    std::string line(static_cast<std::size_t>(length), '\0');
    std::snprintf(line.data(), line.size() + 1, format, address, severity_name, type_name, source_name, text);
    return line;
}

void Context::debug_callback(unsigned int source, unsigned int type, unsigned int id,
                             unsigned int severity, int /*length*/, const char* message,
                             const void* user_pointer) {
    std::optional<std::string> line = debug_message_line(source, type, id, severity, message, user_pointer);
    if (!line) return;
    std::printf("%s\n", line->c_str());
    // Flushed at once, so that the line is there even when the program dies soon after.
    std::fflush(stdout);
    if (severity != GL_DEBUG_SEVERITY_NOTIFICATION) {
        // We are inside the driver's call: leave without running exit handlers that could
        // re-enter the driver.
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
}

}  // namespace Sarn
