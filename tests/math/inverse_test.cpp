#include <random>

#include "math/math.hpp"
#include "math/row_operations.hpp"
#include "support/check_recorder.hpp"

namespace {

class InverseTest : public CheckedTest {};

// [I | 0], built without the non-square identity mode (which reports).
AugmentedMatrix left_identity() {
    AugmentedMatrix a(MatrixInit::Zeros);
    for (int r = 0; r < 4; ++r) a(r, r) = 1.0f;
    return a;
}

void expect_near_identity(const Mat4x4f& m, float tolerance) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(m(r, c), r == c ? 1.0f : 0.0f, tolerance) << r << ',' << c;
}

TEST_F(InverseTest, TranslationInvertsExactly) {
    EXPECT_EQ(inverse(get_translate(1, 2, 3)), get_translate(-1, -2, -3));
    EXPECT_EQ(inverse(Mat4x4f(MatrixInit::Identity)), Mat4x4f(MatrixInit::Identity));
    EXPECT_TRUE(checks().empty());
}

TEST_F(InverseTest, RoundTripOnRandomTransformsAndGeneralMatrices) {
    std::mt19937 random(20140613);
    std::uniform_real_distribution<float> coordinate(-5.0f, 5.0f);
    for (int n = 0; n < 50; ++n) {
        const Vec3f axis = normalize(Vec3f(coordinate(random), coordinate(random), coordinate(random)));
        const Mat4x4f rigid = get_translate(coordinate(random), coordinate(random), coordinate(random)) *
                              get_rotate(axis, coordinate(random));
        expect_near_identity(inverse(rigid) * rigid, 1e-5f);

        // A general matrix made well-conditioned by a dominant diagonal, with pivoting exercised
        // by putting the big entry of each column somewhere else than the diagonal.
        Mat4x4f general;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) general(r, c) = coordinate(random) + ((r + 1) % 4 == c ? 20.0f : 0.0f);
        expect_near_identity(general * inverse(general), 1e-5f);
    }
    EXPECT_TRUE(checks().empty());
}

// A zero first column is skipped without moving to the next pivot row; the singular input is
// not reported and the result is what the reduction leaves in the right half.
TEST_F(InverseTest, SingularInputSkipsTheEmptyColumnWithoutReport) {
    const Mat4x4f m(0, 2, 0, 0,
                    0, 0, 0, 0,
                    0, 4, 1, 0,
                    0, 0, 0, 1);
    const Mat4x4f expected(0.5f, 0, 0, 0,
                           -2, 0, 1, 0,
                           0, 0, 0, 1,
                           0, 1, 0, 0);
    EXPECT_EQ(inverse(m), expected);
    EXPECT_TRUE(checks().empty());
}

TEST_F(InverseTest, RowOperations) {
    AugmentedMatrix a = left_identity();
    scale_row(a, 1, 3.0f);
    scale_add_row(a, 0, 1, 2.0f);
    swap_rows(a, 0, 3);
    const AugmentedMatrix expected(0, 0, 0, 1, 0, 0, 0, 0,
                                   0, 3, 0, 0, 0, 0, 0, 0,
                                   0, 0, 1, 0, 0, 0, 0, 0,
                                   1, 6, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(a, expected);
    EXPECT_TRUE(checks().empty());
}

TEST_F(InverseTest, RowOperationsWithABadRowReportAndChangeNothing) {
    AugmentedMatrix a = left_identity();
    const AugmentedMatrix before = a;
    scale_row(a, 4, 2.0f);
    scale_add_row(a, -1, 0, 1.0f);
    scale_add_row(a, 0, 5, 1.0f);
    swap_rows(a, 0, 4);
    EXPECT_EQ(a, before);
    const std::vector<std::string> expected = {
        "Matrix row index 4 out of bounds in scale!",
        "Matrix destination row index -1 out of bounds in scale-add!",
        "Matrix source row index 5 out of bounds in scale-add!",
        "Matrix row index 4 out of bounds in swap!",
    };
    EXPECT_EQ(checks(), expected);
}

}  // namespace
