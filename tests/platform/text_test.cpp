#include <gtest/gtest.h>

#include "platform/opencl_probe.hpp"
#include "platform/text.hpp"
#include "support/check_recorder.hpp"

using Sarn::split;
using Parts = std::vector<std::string>;

class Split : public CheckedTest {};

TEST_F(Split, WithoutLimit) {
    const std::pair<const char*, Parts> cases[] = {
        {"4.4.0", {"4", "4", "0"}}, {"a..b", {"a", "", "b"}}, {".a", {"", "a"}},
        {"a.", {"a", ""}},          {"abc", {"abc"}},         {"", {""}},
        {".", {"", ""}},
    };
    for (const auto& [text, parts] : cases) EXPECT_EQ(split(text, "."), parts) << '"' << text << '"';
    EXPECT_EQ(split("a,b;c", ",;"), (Parts{"a", "b", "c"}));
    EXPECT_TRUE(checks().empty());
}

TEST_F(Split, WithLimitPutsTheWholeDelimiterTextBack) {
    EXPECT_EQ(split("a.b.c", ".", 1), (Parts{"a", "b.c"}));
    EXPECT_EQ(split("a,b;c", ",;", 1), (Parts{"a", "b,;c"}));
    EXPECT_EQ(split("a.b", ".", 5), (Parts{"a", "b"}));
    EXPECT_EQ(split("abc", ".", 1), (Parts{"abc"}));
    EXPECT_TRUE(checks().empty());
}

TEST_F(Split, NonPositiveLimits) {
    EXPECT_EQ(split("a.b.c", ".", 0), (Parts{"a.b.c"}));
    EXPECT_EQ(checks(), Parts{"The maximum split number must be positive!"});
    clear_checks();
    EXPECT_EQ(split("a.b.c", ".", -2), (Parts{"a", "b", "c"}));
    EXPECT_EQ(checks(), Parts{"The maximum split number must be positive!"});
}

TEST(Contains, FindsSubstringsAndTheEmptyPattern) {
    EXPECT_TRUE(Sarn::contains("vec_vert_eye", "vert"));
    EXPECT_TRUE(Sarn::contains("abc", ""));
    EXPECT_TRUE(Sarn::contains("", ""));
    EXPECT_FALSE(Sarn::contains("abc", "abcd"));
    EXPECT_FALSE(Sarn::contains("", "a"));
}

TEST(ReplaceAll, Cases) {
    struct Case {
        const char *text, *pattern, *replacement, *result;
    };
    const Case cases[] = {
        {"aXbX", "X", "XX", "aXXbXX"},  // inserted text is not searched again
        {"aaaa", "aa", "b", "bb"},
        {"abc", "", "z", "abc"},
        {"abc", "d", "z", "abc"},
        {"COLOR(0) = c; COLOR(0)", "COLOR(0)", "", " = c; "},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        Sarn::replace_all(text, c.pattern, c.replacement);
        EXPECT_EQ(text, c.result) << c.text;
    }
}

TEST(OpenCLErrorName, KnownAndUnknownCodes) {
    const std::pair<int, const char*> cases[] = {
        {0, "0:CL_SUCCESS"},
        {-1, "-1:CL_DEVICE_NOT_FOUND"},
        {-5, "-5:CL_OUT_OF_RESOURCES"},
        {-14, "-14:CL_EXEC_STATUS_ERROR_FOR_EVENTS_IN_WAIT_LIST"},
        {-15, "-15:Unknown"},
        {-19, "-19:Unknown"},
        {-29, "-29:Unknown"},
        {-30, "-30:CL_INVALID_VALUE"},
        {-48, "-48:CL_INVALID_KERNEL"},
        {-64, "-64:CL_INVALID_PROPERTY"},
        {-65, "-65:Unknown"},
        {-100, "-100:Unknown"},
        {-1001, "-1001:Unknown"},
        {1, "1:Unknown"},
    };
    for (const auto& [code, name] : cases) EXPECT_EQ(Sarn::opencl_error_name(code), name);
}
