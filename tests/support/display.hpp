#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// Tests that need an X server call IKDEMO_NEED_DISPLAY() first. Without a display they skip
// with a clear message, unless IKDEMO_REQUIRE_DISPLAY=1 (set by scripts/test), where a
// missing display is a failure: a skipped GL suite must never pass silently in CI.
inline bool ikdemo_display_required() {
    const char* require = std::getenv("IKDEMO_REQUIRE_DISPLAY");
    return require != nullptr && std::strcmp(require, "1") == 0;
}

inline bool ikdemo_display_available() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && display[0] != '\0';
}

#define IKDEMO_NEED_DISPLAY()                                                              \
    do {                                                                                   \
        if (!ikdemo_display_available()) {                                                 \
            if (ikdemo_display_required()) FAIL() << "DISPLAY is not set but IKDEMO_REQUIRE_DISPLAY=1"; \
            GTEST_SKIP() << "no X display (DISPLAY unset); this test needs an X server";   \
        }                                                                                  \
    } while (0)
