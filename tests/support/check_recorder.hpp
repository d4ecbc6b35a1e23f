#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/check.hpp"

// Records every failed check while a test runs, so tests can assert on the exact messages.
// Use as a fixture (derive from it) or as a member/local object.
class CheckRecorder {
public:
    CheckRecorder() { previous_ = set_check_handler(&CheckRecorder::record); messages().clear(); }
    ~CheckRecorder() { set_check_handler(previous_); messages().clear(); }
    CheckRecorder(const CheckRecorder&) = delete;
    CheckRecorder& operator=(const CheckRecorder&) = delete;

    static std::vector<std::string>& messages() {
        static std::vector<std::string> recorded;
        return recorded;
    }
    static void clear() { messages().clear(); }

private:
    static void record(const std::string& message) { messages().push_back(message); }
    CheckHandler previous_ = nullptr;
};

// Fixture form: every test of a derived fixture starts with an empty record.
class CheckedTest : public ::testing::Test {
protected:
    const std::vector<std::string>& checks() const { return CheckRecorder::messages(); }
    void clear_checks() { CheckRecorder::clear(); }

private:
    CheckRecorder recorder_;
};
