#include <gtest/gtest.h>

#include <vector>

#include "graphics/framebuffers/copy.hpp"

namespace {

using Orvel::FBO::rectangles_around;

bool inside(const Vec4i& r, int x, int y) { return x >= r[0] && x < r[0] + r[2] && y >= r[1] && y < r[1] + r[3]; }

struct HoleCase {
    const char* name;
    Vec4i hole;
};

// Pixel by pixel over a small framebuffer: every pixel outside the hole lies in exactly one
// piece, none inside it, and no piece is empty or reaches outside the whole.
TEST(RectanglesAroundTest, CoverEveryPixelOutsideTheHoleOnce) {
    const Vec4i whole{2, 1, 12, 9};
    const HoleCase cases[] = {
        {"in the middle", Vec4i{5, 4, 3, 2}},
        {"at the top-left corner", Vec4i{2, 6, 4, 4}},
        {"past the right edge", Vec4i{10, 3, 20, 3}},
        {"a full-height band", Vec4i{6, -5, 2, 40}},
        {"over everything", Vec4i{0, 0, 100, 100}},
        {"beside the whole", Vec4i{20, 2, 3, 3}},
        {"empty", Vec4i{5, 5, 0, 3}},
        {"negative size", Vec4i{8, 8, -3, -3}},
    };
    for (const HoleCase& c : cases) {
        Vec4i pieces[4];
        const int count = rectangles_around(whole, c.hole, pieces);
        ASSERT_GE(count, 0) << c.name;
        ASSERT_LE(count, 4) << c.name;
        for (int i = 0; i < count; ++i) {
            EXPECT_GT(pieces[i][2], 0) << c.name;
            EXPECT_GT(pieces[i][3], 0) << c.name;
        }
        const bool hole_counts = c.hole[2] > 0 && c.hole[3] > 0;
        for (int y = whole[1] - 1; y <= whole[1] + whole[3]; ++y)
            for (int x = whole[0] - 1; x <= whole[0] + whole[2]; ++x) {
                int covering = 0;
                for (int i = 0; i < count; ++i) covering += inside(pieces[i], x, y) ? 1 : 0;
                const bool wanted = inside(whole, x, y) && !(hole_counts && inside(c.hole, x, y));
                EXPECT_EQ(covering, wanted ? 1 : 0) << c.name << " at " << x << ',' << y;
            }
    }
}

}  // namespace
