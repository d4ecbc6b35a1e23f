#pragma once

#include <gtest/gtest.h>

#include "platform/context.hpp"
#include "platform/frame_base.hpp"
#include "support/display.hpp"

// One debug OpenGL 4 core-profile context per test executable, shared by every GL test.
// In a debug context a severe driver message ends the process, so a GL error fails the run.
// The first GL test creates it (after Sarn::init); it is deleted after the last test.
//
// Derive GL test fixtures from GLContextTest. A fixture that overrides SetUp calls
// GLContextTest::SetUp() first and returns when IsSkipped() or HasFatalFailure().
class GLContextEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        if (context == nullptr) return;
        delete context;
        context = nullptr;
        Sarn::deinit();
    }

    static inline Sarn::Context* context = nullptr;
};

inline ::testing::Environment* const gl_context_environment =
    ::testing::AddGlobalTestEnvironment(new GLContextEnvironment);

class GLContextTest : public ::testing::Test {
protected:
    static Sarn::Context* gl_context() { return GLContextEnvironment::context; }

    void SetUp() override {
        IKDEMO_NEED_DISPLAY();
        if (GLContextEnvironment::context == nullptr) {
            Sarn::init();
            GLContextEnvironment::context = new Sarn::Context(4, 0, true);
        }
    }
};
