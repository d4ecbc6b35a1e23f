#include <cmath>
#include <cstdio>
#include <string>

#include "math/math.hpp"
#include "support/check_recorder.hpp"

namespace {

class MatrixTest : public CheckedTest {};

TEST_F(MatrixTest, ElementListMixesIntFloatAndDoubleInRowMajorOrder) {
    const Mat4x4f m(1, 0, 0, 2.5f,
                    0, 1, 0, -1.25,
                    0, 0, 1, 3,
                    0, 0, 0, 1);
    // The translation sits at linear positions 3, 7 and 11.
    EXPECT_EQ(m.data()[3], 2.5f);
    EXPECT_EQ(m.data()[7], -1.25f);
    EXPECT_EQ(m.data()[11], 3.0f);
    // Element (1, 2) is linear position 6, whichever way it is read.
    Mat4x4f n(MatrixInit::Zeros);
    n.data()[6] = 7.0f;
    EXPECT_EQ(n(1, 2), 7.0f);
    EXPECT_EQ(n[1][2], 7.0f);
    const Vec3f v(1, 0.5, 2.0f);
    EXPECT_EQ(v[1], 0.5f);
    EXPECT_EQ(v(2, 0), 2.0f);
    EXPECT_TRUE(checks().empty());
}

TEST_F(MatrixTest, AccessWritesThroughEveryForm) {
    Mat4x4f m(MatrixInit::Zeros);
    m(0, 1) = 1.0f;
    m[2][3] = 2.0f;
    Vec4i v(MatrixInit::Zeros);
    v[3] = 9;
    EXPECT_EQ(m.data()[1], 1.0f);
    EXPECT_EQ(m.data()[11], 2.0f);
    EXPECT_EQ(v.data()[3], 9);
}

TEST_F(MatrixTest, ModeConstruction) {
    const Mat4x4f identity(MatrixInit::Identity);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(identity(r, c), r == c ? 1.0f : 0.0f);
    const Vec4i zeros(MatrixInit::Zeros);
    const Vec4i ones(MatrixInit::Ones);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(zeros[i], 0);
        EXPECT_EQ(ones[i], 1);
    }
    EXPECT_TRUE(checks().empty());
}

TEST_F(MatrixTest, NonSquareIdentityReportsAndStillSetsTheDiagonal) {
    const Vec3f v(MatrixInit::Identity);
    EXPECT_EQ(v, Vec3f(1, 0, 0));
    const Matrix<float, 6, 8> wide(MatrixInit::Identity);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 8; ++c) EXPECT_EQ(wide(r, c), r == c ? 1.0f : 0.0f);
    ASSERT_EQ(checks().size(), 2u);
    EXPECT_EQ(checks()[0], "Cannot make non-square identity matrix");
    EXPECT_EQ(checks()[1], "Cannot make non-square identity matrix");
}

TEST_F(MatrixTest, UnknownModeIsAnImplementationError) {
    const Vec3f v(static_cast<MatrixInit>(7));
    (void)v;
    ASSERT_EQ(checks().size(), 1u);
    EXPECT_EQ(checks()[0], "Implementation error!");
}

TEST_F(MatrixTest, ProductsSumInOrderAndMayOverwriteAnOperand) {
    const Matrix<float, 2, 3> a(1, 2, 3,
                                4, 5, 6);
    const Matrix<float, 3, 2> b(7, 8,
                                9, 10,
                                11, 12);
    const Matrix<float, 2, 2> ab = a * b;
    EXPECT_EQ(ab, (Matrix<float, 2, 2>(58, 64, 139, 154)));

    const Mat4x4f t = get_translate(1, 2, 3);
    EXPECT_EQ(t * Vec4f(1, 1, 1, 1), Vec4f(2, 3, 4, 1));
    Mat4x4f m = t;
    m = m * m;
    EXPECT_EQ(m, get_translate(2, 4, 6));

    // Rounding order: the sum starts from the first product, so (1e8 + 1) - 1e8 gives 0 in float.
    const Matrix<float, 1, 3> row(1e8f, 1.0f, -1e8f);
    const Vec3f ones(1, 1, 1);
    EXPECT_EQ((row * ones)(0, 0), 0.0f);
}

TEST_F(MatrixTest, TransposeSwapsShapeAndIndices) {
    Matrix<float, 6, 8> j(MatrixInit::Zeros);
    j(1, 7) = 3.0f;
    j(5, 0) = -2.0f;
    const Matrix<float, 8, 6> jt = transpose(j);
    EXPECT_EQ(jt(7, 1), 3.0f);
    EXPECT_EQ(jt(0, 5), -2.0f);
    EXPECT_EQ(transpose(jt), j);
}

TEST_F(MatrixTest, VectorArithmetic) {
    const Vec3f a(1, 2, 3);
    const Vec3f b(0.5f, -1, 4);
    EXPECT_EQ(a - b, Vec3f(0.5f, 3, -1));
    EXPECT_EQ(a + b, Vec3f(1.5f, 1, 7));
    EXPECT_EQ(2 * a, Vec3f(2, 4, 6));
    Vec4f h(2, 4, 6, 2);
    h /= 2.0f;
    EXPECT_EQ(h, Vec4f(1, 2, 3, 1));
    h *= 3.0f;
    EXPECT_EQ(h, Vec4f(3, 6, 9, 3));
    EXPECT_TRUE(checks().empty());
}

TEST_F(MatrixTest, DivisionByZeroReportsAndMultipliesByTheInfiniteReciprocal) {
    Vec4f v(1, -1, 0, 2);
    v /= 0.0f;
    ASSERT_EQ(checks().size(), 1u);
    EXPECT_EQ(checks()[0], "Divisor must be nonzero!");
    EXPECT_EQ(v[0], INFINITY);
    EXPECT_EQ(v[1], -INFINITY);
    EXPECT_TRUE(std::isnan(v[2]));  // 0 * inf
}

TEST_F(MatrixTest, BlocksOfATransform) {
    const Mat4x4f m(1, 2, 3, 4,
                    5, 6, 7, 8,
                    9, 10, 11, 12,
                    13, 14, 15, 16);
    EXPECT_EQ(submatrix3x3(m), Mat3x3f(1, 2, 3, 5, 6, 7, 9, 10, 11));
    EXPECT_EQ(truncate(Vec4f(1, 2, 3, 4)), Vec3f(1, 2, 3));

    Matrix<float, 2, 2> corner;
    copy_block(m, 2, 4, 2, 4, corner);
    EXPECT_EQ(corner, (Matrix<float, 2, 2>(11, 12, 15, 16)));
    EXPECT_TRUE(checks().empty());
}

TEST_F(MatrixTest, BadBlockCopyIsReportedAndRefused) {
    const Mat4x4f m(MatrixInit::Identity);
    struct Case {
        int r0, r1, c0, c1;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {-1, 1, 0, 2, {"Indices must be nonnegative in matrix copy"}},
        {-1, 2, 0, 2, {"Indices must be nonnegative in matrix copy", "Dimension mismatch in matrix copy"}},
        {0, 3, 0, 2, {"Dimension mismatch in matrix copy"}},
        {0, 2, 1, 2, {"Dimension mismatch in matrix copy"}},
    };
    for (const Case& c : cases) {
        clear_checks();
        Matrix<float, 2, 2> destination(MatrixInit::Ones);
        copy_block(m, c.r0, c.r1, c.c0, c.c1, destination);
        EXPECT_EQ(checks(), c.messages) << c.r0 << ' ' << c.r1 << ' ' << c.c0 << ' ' << c.c1;
        EXPECT_EQ(destination, (Matrix<float, 2, 2>(MatrixInit::Ones)));
    }
}

// Death tests need a process to fork, which the WebAssembly build under Node has not.
#if GTEST_HAS_DEATH_TEST
// Echoes each reported check to stderr, so a death test can see it was reported before the stop.
void echo_check(const std::string& message) { std::fprintf(stderr, "[check] %s\n", message.c_str()); }

TEST(MatrixDeathTest, OutOfRangeAccessReportsThenStops) {
    Vec3f v(MatrixInit::Zeros);
    Mat4x4f m(MatrixInit::Zeros);
    const Mat4x4f& cm = m;
    EXPECT_DEATH({ set_check_handler(echo_check); v[3] = 1.0f; },
                 "\\[check\\] Matrix access index 3 out of bounds!\nMatrix access index 3 out of bounds!");
    EXPECT_DEATH({ set_check_handler(echo_check); (void)v[-1]; },
                 "\\[check\\] Matrix access index -1 out of bounds!");
    EXPECT_DEATH({ set_check_handler(echo_check); (void)m[4]; },
                 "\\[check\\] Matrix row index 4 out of bounds!\nMatrix row index 4 out of bounds!");
    EXPECT_DEATH({ set_check_handler(echo_check); (void)cm(-1, 9); },
                 "\\[check\\] Matrix row index -1 out of bounds!\nMatrix row index -1 out of bounds!");
    EXPECT_DEATH({ set_check_handler(echo_check); m(0, 4) = 1.0f; },
                 "\\[check\\] Matrix column index 4 out of bounds!");
}
#endif

}  // namespace
