// The math headers must work in files that include X11 first, whose None macro would otherwise
// rewrite MatrixInit's enumerator. (GoogleTest comes before Xlib: it has its own None and Bool.)
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include "math/math.hpp"

TEST(X11IncludeTest, MathHeadersCompileAfterXlibAndLeaveItsMacroAlone) {
    const Mat4x4f identity(MatrixInit::Identity);
    EXPECT_EQ(identity(3, 3), 1.0f);
    EXPECT_EQ(None, 0L);  // X11's macro is still in force after the math headers
}
