// The demo executable as a user meets it: its window, its output, its reaction to the mouse,
// the keyboard, a resize and the close button, watched from a second X client.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "demo_process.hpp"
#include "orbit_camera_model.hpp"
#include "support/display.hpp"
#include "x_client.hpp"

namespace {

using namespace std::chrono_literals;

constexpr const char* TITLE = "Inverse Kinematics - Tervanis - 2014";
constexpr const char* COMPILE_LOG = "Builtin shader compile:\n";
constexpr const char* LINK_LOG = "Builtin shader link:\n";

bool is_cyan(std::uint32_t rgb) {
    const int r = static_cast<int>(rgb >> 16 & 0xFF);
    const int g = static_cast<int>(rgb >> 8 & 0xFF);
    const int b = static_cast<int>(rgb & 0xFF);
    return r < 60 && g > 200 && b > 200;
}

// The goal marker's colour.
bool is_orange(std::uint32_t rgb) {
    const int r = static_cast<int>(rgb >> 16 & 0xFF);
    const int g = static_cast<int>(rgb >> 8 & 0xFF);
    const int b = static_cast<int>(rgb & 0xFF);
    return r > 200 && g > 90 && g < 170 && b < 50;
}

class IkdemoProcessTest : public ::testing::Test {
protected:
    explicit IkdemoProcessTest(DemoProcess::Output output = DemoProcess::Output::Captured)
        : demo(IKDEMO_EXECUTABLE, output) {}

    void SetUp() override {
        IKDEMO_NEED_DISPLAY();
        ASSERT_NE(x.display(), nullptr);
        ASSERT_TRUE(demo.started());
        window = x.wait_for_window(TITLE, 20s);
        ASSERT_NE(window, 0u) << "no window titled \"" << TITLE << "\" appeared";
    }

    // Spaces the steps of a drag as a hand would, so that frames are drawn while the button
    // is held; nothing is asserted on the time.
    static void pace(std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }

    // A slow left drag over the ground from (700, 600) to (800, 550), ending the goal there.
    void drag_over_ground() {
        x.move_pointer(window, 700, 600);
        x.button(1, true);
        for (int step = 1; step <= 10; ++step) {
            x.move_pointer(window, 700 + 10 * step, 600 - 5 * step);
            pace(30ms);
        }
        x.button(1, false);
    }

    // Whether `condition` comes true within `timeout`; a loaded machine may need a while.
    template <typename Condition>
    static bool eventually(Condition condition, std::chrono::milliseconds timeout = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }

    // Whether a pixel within two of (cx, cy) (client coordinates, top row first) passes `colour`.
    bool shown_at(int cx, int cy, bool (*colour)(std::uint32_t)) {
        int width = 0;
        int height = 0;
        const std::vector<std::uint32_t> pixels = x.capture(window, width, height);
        for (int y = cy - 2; y <= cy + 2; ++y)
            for (int x0 = cx - 2; x0 <= cx + 2; ++x0)
                if (y >= 0 && x0 >= 0 && y < height && x0 < width && colour(pixels[static_cast<size_t>(y) * width + x0]))
                    return true;
        return false;
    }

    // Whether cyan appears within a few pixels of where the camera puts the root body's line,
    // which never moves: from the origin up to (0, 0.5, 0). Looked for at `at_height` on it.
    bool root_line_shown(double distance, double at_height = 0.25) {
        int left = 0, top = 0, width = 0, height = 0;
        x.geometry(window, left, top, width, height);
        const OrbitCameraModel camera(20, 20, distance, width, height);
        double wx = 0;
        double wy = 0;
        camera.project({0, at_height, 0}, wx, wy);
        return shown_at(static_cast<int>(wx), height - 1 - static_cast<int>(wy), is_cyan);
    }

    std::vector<std::uint32_t> picture() {
        int width = 0;
        int height = 0;
        return x.capture(window, width, height);
    }

    XClient x;
    DemoProcess demo;
    Window window = 0;
};

TEST_F(IkdemoProcessTest, OneSessionFromStartToEscape) {
    EXPECT_EQ(x.title(window), TITLE);
    int left = 0, top = 0, width = 0, height = 0;
    x.geometry(window, left, top, width, height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    // The demo places its window itself at (200, 100); a window manager may place it its own
    // way, so the place is checked only where the manager leaves such windows where they ask.
    long flags = 0;
    int gravity = 0;
    ASSERT_TRUE(x.normal_hints(window, flags, gravity));
    EXPECT_EQ(flags & (PPosition | USPosition), PPosition | USPosition);
    EXPECT_EQ(gravity, StaticGravity);
    if (x.placement_honoured()) {
        EXPECT_EQ(left, 200);
        EXPECT_EQ(top, 100);
    } else {
        std::printf("The window manager places windows its own way: the position is not checked.\n");
    }

    EXPECT_TRUE(eventually([&] { return root_line_shown(6.0); })) << "the chain is not drawn";

    // S is an extra solver step; at rest it leaves the chain where it is. The pointer passing
    // over the window changes nothing; a wheel notch toward the user zooms out, which the goal
    // marker's cross shows moving to where the camera now puts it.
    x.key(window, XK_s);
    x.move_pointer(window, 700, 600);
    x.click(5);
    const auto marker_shown = [&](double distance) {
        x.geometry(window, left, top, width, height);
        const OrbitCameraModel camera(20, 20, distance, width, height);
        for (const V3 p : {V3{1.2, 0, 1.5}, V3{1.5, 0, 1.8}}) {
            double wx = 0;
            double wy = 0;
            camera.project(p, wx, wy);
            if (!shown_at(static_cast<int>(wx), height - 1 - static_cast<int>(wy), is_orange)) return false;
        }
        return true;
    };
    EXPECT_TRUE(eventually([&] { return marker_shown(6.0 * 1.1111112); })) << "the wheel did not zoom out";

    // A left drag over the ground moves the goal under the cursor and builds the picking
    // program, whose logs are the first thing printed: nothing came before them.
    drag_over_ground();
    EXPECT_TRUE(eventually([&] { return shown_at(800, 550, is_orange); })) << "the goal did not follow the drag";
    EXPECT_TRUE(eventually([&] { return count_occurrences(demo.output(), LINK_LOG) > 0; }));
    EXPECT_EQ(demo.output().rfind(COMPILE_LOG, 0), 0u) << "the output starts with something else";

    // A second drag prints nothing more. Its goal shown under the cursor is a frame drawn
    // after its picking, whose logs would be in the pipe by then.
    x.move_pointer(window, 300, 650);
    x.button(1, true);
    x.move_pointer(window, 320, 640);
    pace(100ms);
    x.button(1, false);
    EXPECT_TRUE(eventually([&] { return shown_at(320, 640, is_orange); })) << "the goal did not follow the drag";
    EXPECT_EQ(count_occurrences(demo.output(), COMPILE_LOG), 1) << demo.output();
    EXPECT_EQ(count_occurrences(demo.output(), LINK_LOG), 1) << demo.output();

    // Resized, it keeps drawing the scene centred in the new client area.
    x.resize(window, 800, 600);
    EXPECT_TRUE(eventually([&] {
        x.geometry(window, left, top, width, height);
        return width == 800 && height == 600;
    })) << "the window is " << width << " x " << height;
    EXPECT_TRUE(eventually([&] { return root_line_shown(6.0 * 1.1111112); }))
        << "the chain is not where it belongs after the resize";

    const std::string output = demo.output();
    x.key(window, XK_Escape);
    int status = -1;
    ASSERT_TRUE(demo.wait_exit(5s, status)) << "Escape did not end the demo";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(demo.output(), output) << "nothing more is printed on the way out";
}

TEST_F(IkdemoProcessTest, TheCloseButtonEndsTheDemoWithStatusZero) {
    ASSERT_TRUE(eventually([&] { return root_line_shown(6.0); })) << "the chain is not drawn";
    x.request_close(window);
    int status = -1;
    ASSERT_TRUE(demo.wait_exit(5s, status)) << "closing the window did not end the demo";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(demo.output(), "");
}

// A thousand wheel notches in, then out, then back: the camera stops at the nearest and the
// farthest distance it allows (0.5 and 90 units from the orbit centre), the chain stays in view
// at both, and the zoom works again from either end. Close up, the root line is looked for
// low, where it is not yet off screen.
TEST_F(IkdemoProcessTest, HundredsOfWheelNotchesKeepTheChainInView) {
    ASSERT_TRUE(eventually([&] { return root_line_shown(6.0); })) << "the chain is not drawn";
    x.move_pointer(window, 700, 600);
    struct Case {
        unsigned button;
        int notches;
        double distance, height;
    };
    const double back = 90.0 * std::pow(0.9, 26);
    for (const Case c : {Case{4, 1000, 0.5, 0.1}, Case{5, 1000, 90.0, 0.25}, Case{4, 26, back, 0.25}}) {
        for (int notch = 0; notch < c.notches; ++notch) x.click(c.button);
        EXPECT_TRUE(eventually([&] { return root_line_shown(c.distance, c.height); }))
            << c.notches << " notches with button " << c.button << " should leave the camera " << c.distance
            << " from the chain";
    }
}

// Started with standard output closed, the demo must not let its first descriptor (the X
// connection) stand in for it: the shader logs of the first drag would go into the X socket.
class IkdemoWithoutOutputTest : public IkdemoProcessTest {
protected:
    IkdemoWithoutOutputTest() : IkdemoProcessTest(DemoProcess::Output::Closed) {}
};

TEST_F(IkdemoWithoutOutputTest, ADragThenTheCloseButtonEndTheDemoWithStatusZero) {
    ASSERT_TRUE(eventually([&] { return root_line_shown(6.0); })) << "the chain is not drawn";
    const std::vector<std::uint32_t> before_drag = picture();
    drag_over_ground();
    EXPECT_TRUE(eventually([&] { return picture() != before_drag; })) << "the drag did not change the picture";

    x.request_close(window);
    int status = -1;
    ASSERT_TRUE(demo.wait_exit(10s, status)) << "closing the window did not end the demo";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
