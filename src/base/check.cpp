#include "base/check.hpp"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {
CheckHandler installed_handler = nullptr;
}

CheckHandler set_check_handler(CheckHandler handler) {
    CheckHandler previous = installed_handler;
    installed_handler = handler;
    return previous;
}

void check(bool condition, const char* format, ...) {
    if (condition || installed_handler == nullptr) return;

    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);

    std::string message;
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        message.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(args);
    installed_handler(message);
}
