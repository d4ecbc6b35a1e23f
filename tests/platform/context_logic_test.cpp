#include <GL/glew.h>
#include <gtest/gtest.h>

#include "platform/context.hpp"
#include "platform/x11_connection.hpp"
#include "support/check_recorder.hpp"

using Sarn::Context;

class VersionParsing : public CheckedTest {};

TEST_F(VersionParsing, DriverTexts) {
    struct Case {
        const char* text;
        int major, minor, release;
    };
    const Case cases[] = {
        {"4.4.0 NVIDIA 331.82", 4, 4, 0},
        {"4.40 NVIDIA via Cg compiler", 4, 40, -1},
        {"3.3.0 - Build 10.18.10.3345", 3, 3, 0},
        {"4.5 (Core Profile) Mesa 22.3.6", 4, 5, -1},
        {"4.50", 4, 50, -1},
        {"OpenGL ES 3.2 Mesa 22.3.6", 3, 2, -1},  // collection starts at the first digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int major = -1, minor = -1, release = -1;
        Context::parse_version(c.text, major, minor, release);
        EXPECT_EQ(major, c.major);
        EXPECT_EQ(minor, c.minor);
        EXPECT_EQ(release, c.release);
    }
    EXPECT_TRUE(checks().empty());
}

// Numbers before the fault are kept; the rest stay as they were.
TEST_F(VersionParsing, BadTextsReportAndLeaveUnreadNumbers) {
    struct Case {
        const char* text;
        const char* check;
        int major, minor, release;
    };
    const char* const COUNT = "Version string contains more than three or fewer than two numbers!";
    const Case cases[] = {
        {"Sarn::Unknown", "Invalid version string!", -1, -1, -1},
        {"1", COUNT, -1, -1, -1},
        {"1.2.3.4", COUNT, 1, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        clear_checks();
        int major = -1, minor = -1, release = -1;
        Context::parse_version(c.text, major, minor, release);
        EXPECT_EQ(checks(), std::vector<std::string>{c.check});
        EXPECT_EQ(major, c.major);
        EXPECT_EQ(minor, c.minor);
        EXPECT_EQ(release, c.release);
    }
}

class DebugMessages : public CheckedTest {};

TEST_F(DebugMessages, LineNamesSeverityTypeAndSource) {
    int object = 0;
    auto line = Context::debug_message_line(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, 1280,
                                            GL_DEBUG_SEVERITY_HIGH, "GL_INVALID_ENUM in glEnable", &object);
    ASSERT_TRUE(line.has_value());
    char address[32];
    std::snprintf(address, sizeof address, "0x%016llX",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&object)));
    EXPECT_EQ(*line, std::string("Sarn context ") + address +
                         " received high severity issue (error) from OpenGL API: \"GL_INVALID_ENUM in glEnable\"");
    EXPECT_TRUE(checks().empty());
}

TEST_F(DebugMessages, EveryTableEntry) {
    const std::pair<unsigned, const char*> severities[] = {
        {GL_DEBUG_SEVERITY_HIGH, "high severity issue"}, {GL_DEBUG_SEVERITY_MEDIUM, "medium severity issue"},
        {GL_DEBUG_SEVERITY_LOW, "low severity issue"}, {GL_DEBUG_SEVERITY_NOTIFICATION, "notification"}};
    const std::pair<unsigned, const char*> sources[] = {
        {GL_DEBUG_SOURCE_API, "OpenGL API"}, {GL_DEBUG_SOURCE_WINDOW_SYSTEM, "the windowing system API"},
        {GL_DEBUG_SOURCE_SHADER_COMPILER, "a shader compiler"}, {GL_DEBUG_SOURCE_THIRD_PARTY, "a third party"},
        {GL_DEBUG_SOURCE_APPLICATION, "a user"}, {GL_DEBUG_SOURCE_OTHER, "<unknown>"}};
    const std::pair<unsigned, const char*> types[] = {
        {GL_DEBUG_TYPE_ERROR, "error"}, {GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR, "deprecated"},
        {GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR, "undefined behavior"}, {GL_DEBUG_TYPE_PORTABILITY, "portability"},
        {GL_DEBUG_TYPE_PERFORMANCE, "performance issue"}, {GL_DEBUG_TYPE_OTHER, "other"},
        {GL_DEBUG_TYPE_MARKER, "command stream annotation"}, {GL_DEBUG_TYPE_PUSH_GROUP, "push group"},
        {GL_DEBUG_TYPE_POP_GROUP, "pop group"}};
    for (const auto& [severity, severity_text] : severities) {
        for (const auto& [source, source_text] : sources) {
            for (const auto& [type, type_text] : types) {
                auto line = Context::debug_message_line(source, type, 1, severity, "m", nullptr);
                ASSERT_TRUE(line.has_value());
                EXPECT_EQ(*line, std::string("Sarn context 0x0000000000000000 received ") + severity_text + " (" +
                                     type_text + ") from " + source_text + ": \"m\"");
            }
        }
    }
    EXPECT_TRUE(checks().empty());
}

TEST_F(DebugMessages, IgnoredIdsAndUnknownValues) {
    for (unsigned id : {131185u, 131186u, 131218u}) {
        EXPECT_FALSE(Context::debug_message_line(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, id,
                                                 GL_DEBUG_SEVERITY_HIGH, "x", nullptr));
    }
    EXPECT_TRUE(checks().empty());

    // A severity, a source or a type outside the tables: one check, no line.
    struct Case {
        const char* what;
        unsigned source, type, severity;
    };
    const Case unknown[] = {
        {"severity", GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, 0x1234},
        {"source", 0x1234, GL_DEBUG_TYPE_ERROR, GL_DEBUG_SEVERITY_LOW},
        {"type", GL_DEBUG_SOURCE_API, 0x1234, GL_DEBUG_SEVERITY_LOW},
    };
    for (const Case& c : unknown) {
        SCOPED_TRACE(c.what);
        clear_checks();
        EXPECT_FALSE(Context::debug_message_line(c.source, c.type, 1, c.severity, "x", nullptr));
        EXPECT_EQ(checks(), std::vector<std::string>{"Implementation error!"});
    }
}

// Built and destroyed without the window system: no X connection is opened on the way (one
// would be kept until the process ends; without a server the process would end instead).
TEST(DetachedContext, RecordsVersionsAndOwnsNothing) {
    ASSERT_EQ(Sarn::X11::display_if_open(), nullptr);
    {
        Context detached(Context::Detached{}, 3, 3);
        EXPECT_EQ(detached.gl_major, 3);
        EXPECT_EQ(detached.gl_minor, 3);
        EXPECT_EQ(detached.gl_context, nullptr);
        EXPECT_EQ(detached.hidden_window, nullptr);
    }
    EXPECT_EQ(Sarn::X11::display_if_open(), nullptr);
}
