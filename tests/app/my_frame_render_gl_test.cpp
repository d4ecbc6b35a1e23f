// What the user sees: pixels read back from the window after a frame, at the places an
// independent camera model says the chain, grid, gauges and goal must appear.
#include <cmath>
#include <functional>
#include <sstream>
#include <string>

#include "demo_frame_fixture.hpp"
#include "orbit_camera_model.hpp"

namespace {

struct Rgb {
    int r, g, b;
};

using ColorTest = std::function<bool(Rgb)>;

const ColorTest CYAN = [](Rgb c) { return c.r < 60 && c.g > 200 && c.b > 200; };
const ColorTest GRID_GREY = [](Rgb c) {
    return std::abs(c.r - c.g) < 6 && std::abs(c.g - c.b) < 6 && c.r >= 35 && c.r <= 60;
};
const ColorTest GAUGE_RED = [](Rgb c) { return c.r > 90 && c.g < 40 && c.b < 40; };
const ColorTest GAUGE_GREEN = [](Rgb c) { return c.g > 150 && c.r < 80 && c.b < 80; };
const ColorTest ORANGE = [](Rgb c) { return c.r > 200 && c.g > 90 && c.g < 170 && c.b < 50; };
const ColorTest YELLOW = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b < 50; };
const ColorTest BLACK = [](Rgb c) { return c.r < 8 && c.g < 8 && c.b < 8; };

class MyFrameRenderTest : public DemoFrameTest {
protected:
    // Draws one frame the way the loop does, without presenting, and reads the back buffer.
    void draw_and_read() {
        frame->draw();
        pixels = read_window();
    }

    Rgb at(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * frame->size.width + x) * 4;
        return Rgb{pixels[i], pixels[i + 1], pixels[i + 2]};
    }

    // Whether some pixel within `radius` of where `p` appears passes `test`.
    ::testing::AssertionResult shows(V3 p, int radius, const ColorTest& test, const char* what) const {
        const OrbitCameraModel camera(App::camera_angles[0], App::camera_angles[1], App::camera_distance,
                                      frame->size.width, frame->size.height);
        double wx = 0;
        double wy = 0;
        camera.project(p, wx, wy);
        const int cx = static_cast<int>(std::floor(wx));
        const int cy = static_cast<int>(std::floor(wy));
        if (cx < 0 || cy < 0 || cx >= frame->size.width || cy >= frame->size.height)
            return ::testing::AssertionFailure() << what << " projects outside the window";
        for (int y = cy - radius; y <= cy + radius; ++y)
            for (int x = cx - radius; x <= cx + radius; ++x)
                if (x >= 0 && y >= 0 && x < frame->size.width && y < frame->size.height && test(at(x, y)))
                    return ::testing::AssertionSuccess();
        const Rgb c = at(cx, cy);
        return ::testing::AssertionFailure() << what << " not seen near pixel (" << cx << ", " << cy << "), which is ("
                                             << c.r << ", " << c.g << ", " << c.b << ")";
    }

    // A point `offset` world units to the side of `p` as the camera sees it.
    V3 beside(V3 p, double offset) const {
        const OrbitCameraModel camera(App::camera_angles[0], App::camera_angles[1], App::camera_distance,
                                      frame->size.width, frame->size.height);
        return p + offset * camera.right;
    }

    std::vector<unsigned char> pixels;
};

// Before the first solver step the chain stands straight up: joints at (0, 0.5, 0) and
// (0, 1.5, 0), effector at (0, 2.5, 0) above the window's top edge, goal on the ground at
// (1.5, 0, 1.5).
TEST_F(MyFrameRenderTest, TheFirstFrameShowsChainGridGaugesAndGoalWhereTheCameraPutsThem) {
    draw_and_read();

    EXPECT_TRUE(shows({0, 0.25, 0}, 1, CYAN, "root body line"));
    EXPECT_TRUE(shows({0, 0.75, 0}, 1, CYAN, "middle body line"));
    EXPECT_TRUE(shows({-4, 0, -2.5}, 2, GRID_GREY, "grid line x = -4"));
    EXPECT_TRUE(shows({2, 0, -1.5}, 2, GRID_GREY, "grid line x = 2"));
    EXPECT_TRUE(shows({-2.5, 0, 3}, 2, GRID_GREY, "grid line z = 3"));
    // The ball joint's arc about Y, at the joint's height beside it.
    EXPECT_TRUE(shows(beside({0, 0.5, 0}, 0.1), 2, GAUGE_GREEN, "green arc of the ball joint"));
    // The slide's translucent cone toward its upper limit, beside the body line.
    EXPECT_TRUE(shows(beside({0, 1.5 + 0.3, 0}, 0.035), 1, GAUGE_RED, "red cone of the slide joint"));
    EXPECT_TRUE(shows({1.5, 0, 1.5}, 1, ORANGE, "goal point"));
    EXPECT_TRUE(shows({1.2, 0, 1.5}, 1, ORANGE, "goal marker along X"));
    EXPECT_TRUE(shows({1.5, 0, 1.8}, 1, ORANGE, "goal marker along Z"));
    const Rgb sky = at(100, 740);
    EXPECT_TRUE(BLACK(sky)) << "sky is (" << sky.r << ", " << sky.g << ", " << sky.b << ")";
}

TEST_F(MyFrameRenderTest, BodyLinesAreThreePixelsWide) {
    draw_and_read();
    const OrbitCameraModel camera(20, 20, 6, frame->size.width, frame->size.height);
    double wx = 0;
    double wy = 0;
    camera.project({0, 0.25, 0}, wx, wy);  // the root body's line runs up the screen here
    const int y = static_cast<int>(wy);
    // Multisampling spreads the edges over neighbouring pixels; the summed coverage across
    // the line is its width.
    double width = 0;
    for (int x = static_cast<int>(wx) - 8; x <= static_cast<int>(wx) + 8; ++x) width += at(x, y).g / 255.0;
    EXPECT_NEAR(width, 3.0, 0.3);
}

TEST_F(MyFrameRenderTest, TheLineFromEffectorToGoalIsVisible) {
    draw_and_read();
    const ColorTest line_grey = [](Rgb c) {
        return std::abs(c.r - c.g) < 6 && std::abs(c.g - c.b) < 6 && c.r >= 35 && c.r <= 60;
    };
    for (const double t : {0.3, 0.5, 0.7}) {
        const V3 p{1.5 * t, 2.5 * (1 - t), 1.5 * t};
        EXPECT_TRUE(shows(p, 1, line_grey, "effector-to-goal line")) << "at t = " << t;
    }
}

TEST_F(MyFrameRenderTest, AfterAResizeTheSceneFillsTheNewWindow) {
    frame->set_size(800, 600);
    ASSERT_TRUE(pump_until([&] { return App::window_width == 800 && App::window_height == 600; }))
        << "no resize event arrived";
    frame->update(true);  // the driver takes the new window size when a frame is presented
    draw_and_read();
    EXPECT_TRUE(shows({0, 0.25, 0}, 1, CYAN, "root body line"));
    EXPECT_TRUE(shows({-4, 0, -2.5}, 2, GRID_GREY, "grid line x = -4"));
    EXPECT_TRUE(shows({1.5, 0, 1.5}, 1, ORANGE, "goal point"));
}

TEST_F(MyFrameRenderTest, TheSolvedChainReachesTheGoalOnScreen) {
    for (int i = 0; i < 100; ++i) iterate();
    draw_and_read();
    // The effector covers the goal; the tip body's line ends there.
    EXPECT_TRUE(shows({1.5, 0, 1.5}, 1, YELLOW, "effector at the goal"));
    EXPECT_TRUE(shows({0, 0.25, 0}, 1, CYAN, "root body line"));
    EXPECT_TRUE(shows({1.2, 0, 1.5}, 1, ORANGE, "goal marker along X"));
}

}  // namespace
