#pragma once

#include <gtest/gtest.h>

#include "graphics/orvel.hpp"
#include "graphics/shading/shader_program.hpp"
#include "support/check_recorder.hpp"
#include "support/gl_context_fixture.hpp"

// A GL test with a fresh graphics library, so each test sees the built-in programs' first
// build; failed checks are recorded from the test's start, and no program stays current.
class ShadingGLTest : public GLContextTest {
protected:
    void SetUp() override {
        GLContextTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Orvel::init();
        started_ = true;
        CheckRecorder::clear();  // start-up's own reports (the OpenCL probe) are not ours
    }
    void TearDown() override {
        if (!started_) return;
        Orvel::Shading::ShaderProgram::use(nullptr);
        Orvel::deinit();
    }

    // False when the test was skipped or its set-up failed: there is nothing to put back.
    bool started() const { return started_; }

    CheckRecorder recorder;

private:
    bool started_ = false;
};
