#pragma once

#include <string>

// The assertion hook every precondition test of the system goes through. The condition is
// evaluated by the caller, nothing is shown and execution continues either way. A handler
// can be installed to observe failed checks (the tests record them); it receives the message
// with its printf-style arguments expanded. Formatting only happens when a handler is
// installed and the condition failed, so a passing check costs one branch.
using CheckHandler = void (*)(const std::string& message);

// Installs `handler` (null for none) and returns the handler that was installed before.
CheckHandler set_check_handler(CheckHandler handler);

// Reports `format` (printf-style, with the following arguments) when `condition` is false.
void check(bool condition, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
