// The lab window on a real context, driven from a second X client through XTest as a user
// would: the panel on H, clicks and drags in it, typing into it, compare mode's ghosts, and
// the plain picture unchanged while all of it is idle.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/lab/ghost_tints.hpp"
#include "app/lab/lab_frame.hpp"
#include "kinematics/joint.hpp"
#include "kinematics/system.hpp"
#include "demo_frame_fixture.hpp"
#include "x_client.hpp"

namespace {

using namespace std::chrono_literals;
using App::Lab::LabFrame;
using App::Lab::LabOptions;

using Pixels = std::vector<unsigned char>;

class LabFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        IKDEMO_NEED_DISPLAY();
        ASSERT_NE(x.display(), nullptr);
        start_demo_state();
    }

    void TearDown() override {
        close_frame();
        if (App::system != nullptr) App::destroy_scene();
    }

    // Builds a frame as main does and waits until its window shows at its full size.
    template <typename Frame>
    Frame* open(Frame* built) {
        frame = built;
        lab_frame = dynamic_cast<LabFrame*>(built);
        App::context->make_current(frame);
        App::context->set_vsync(false);
        EXPECT_TRUE(until([&] { return frame->size.width == 1024 && frame->size.height == 768; }));
        EXPECT_TRUE(until([&] { return window_shown(frame->native_window->handle, 1024, 768); }));
        return built;
    }

    void close_frame() {
        if (frame == nullptr) return;
        App::context->make_current(static_cast<Sarn::Frame::FrameBase*>(nullptr));
        delete frame;
        frame = nullptr;
        lab_frame = nullptr;
    }

    // One iteration of the program's loop; the picture drawn is returned before it is shown.
    Pixels iterate() {
        Sarn::process_messages();
        if (lab_frame != nullptr) {
            lab_frame->lab().frame_step();
        } else {
            App::step_solver();
        }
        frame->draw();
        Pixels pixels(static_cast<size_t>(frame->size.width) * frame->size.height * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, frame->size.width, frame->size.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        frame->swap_buffers();
        return pixels;
    }

    // Runs the loop until `done` holds, for at most three seconds.
    template <typename Condition>
    bool until(Condition done) {
        const auto deadline = std::chrono::steady_clock::now() + 3s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (frame != nullptr && frame->size.width > 0) {
                iterate();
            } else {
                Sarn::process_messages();
            }
        }
        return true;
    }

    // A few loop iterations, so ImGui has seen the latest input in a frame.
    void frames(int count) {
        for (int i = 0; i < count; ++i) iterate();
    }

    Window window() const { return frame->native_window->handle; }

    void pointer_to(float px, float py) {
        x.move_pointer(window(), static_cast<int>(px), static_cast<int>(py));
        ASSERT_TRUE(until([&] {
            return frame->input->mouse_position.x == static_cast<int>(px) &&
                   frame->input->mouse_position.y == static_cast<int>(py);
        }));
        frames(2);
    }

    // A press and a release with frames between them, as a hand gives.
    void click_at(float px, float py) {
        pointer_to(px, py);
        x.button(1, true);
        ASSERT_TRUE(until([&] { return frame->input->mouse_left; }));
        frames(2);
        x.button(1, false);
        ASSERT_TRUE(until([&] { return !frame->input->mouse_left; }));
        frames(2);
    }

    void drag(float from_x, float from_y, float to_x, float to_y) {
        pointer_to(from_x, from_y);
        x.button(1, true);
        ASSERT_TRUE(until([&] { return frame->input->mouse_left; }));
        frames(2);
        for (int step = 1; step <= 5; ++step) {
            x.move_pointer(window(), static_cast<int>(from_x + (to_x - from_x) * step / 5),
                           static_cast<int>(from_y + (to_y - from_y) * step / 5));
            frames(2);
        }
        x.button(1, false);
        ASSERT_TRUE(until([&] { return !frame->input->mouse_left; }));
        frames(2);
    }

    void type_key(KeySym symbol) {
        XSetInputFocus(x.display(), window(), RevertToParent, CurrentTime);
        const KeyCode code = XKeysymToKeycode(x.display(), symbol);
        XTestFakeKeyEvent(x.display(), code, True, CurrentTime);
        XTestFakeKeyEvent(x.display(), code, False, CurrentTime);
        XSync(x.display(), False);
        frames(1);
    }

    const App::Lab::ItemRect& item(const std::string& key) {
        const App::Lab::ItemRect* found = lab_frame->panel().item(key);
        EXPECT_NE(found, nullptr) << key;
        static const App::Lab::ItemRect none;
        return found != nullptr ? *found : none;
    }

    XClient x;
    App::MyFrame* frame = nullptr;
    LabFrame* lab_frame = nullptr;
};

LabOptions with_panel() {
    LabOptions options;
    options.panel = true;
    return options;
}

TEST_F(LabFrameTest, IdleTheLabWindowDrawsThePlainDemoPixelForPixel) {
    open(new App::MyFrame());
    const Pixels plain = iterate();
    close_frame();
    App::destroy_scene();
    App::build_scene();
    open(new LabFrame());
    EXPECT_TRUE(plain == iterate()) << "the first frames differ";
}

TEST_F(LabFrameTest, HShowsThePanelAndHidesItAgain) {
    open(new LabFrame());
    lab_frame->lab().paused = true;
    frames(1);
    const Pixels plain = iterate();

    x.key(window(), XK_h);
    ASSERT_TRUE(until([&] { return lab_frame->panel_shown(); }));
    const Pixels shown = iterate();
    const App::Lab::ItemRect& panel = item("window");
    int changed = 0;
    for (int row = static_cast<int>(panel.top) + 2; row < static_cast<int>(panel.bottom) - 2; ++row)
        for (int column = static_cast<int>(panel.left) + 2; column < static_cast<int>(panel.right) - 2; ++column) {
            const size_t at = (static_cast<size_t>(767 - row) * 1024 + column) * 4;
            if (shown[at] != plain[at] || shown[at + 1] != plain[at + 1] || shown[at + 2] != plain[at + 2]) ++changed;
        }
    const int area = static_cast<int>((panel.right - panel.left - 4) * (panel.bottom - panel.top - 4));
    EXPECT_GT(changed, area / 2) << "the panel is not on screen where ImGui put it";

    x.key(window(), XK_F1);
    ASSERT_TRUE(until([&] { return !lab_frame->panel_shown(); }));
    EXPECT_TRUE(iterate() == plain) << "hidden again, the panel left something behind";
}

TEST_F(LabFrameTest, AClickOnAMethodInThePanelMakesItTheActiveOne) {
    open(new LabFrame(with_panel()));
    frames(2);
    for (const char* method : {"dls", "ccd", "pinv"}) {
        const App::Lab::ItemRect& button = item(std::string("solver:") + method);
        click_at(button.left + 6, button.centre_y());
        EXPECT_TRUE(until([&] { return lab_frame->lab().method() == method; })) << method;
    }
    EXPECT_FALSE(lab_frame->lab().classic());
}

TEST_F(LabFrameTest, ADragThatStartsOverThePanelLeavesTheGoalWhereItIs) {
    open(new LabFrame(with_panel()));
    frames(2);
    const Vec3f goal = App::effector->goal;
    const App::Lab::ItemRect& panel = item("window");
    drag(panel.left + 60, panel.top + 8, 700, 600);
    EXPECT_EQ(App::effector->goal, goal) << "the drag reached the scene";
    // The same drag starting on the ground moves the goal, so the one above would have.
    // (The drag above moved the panel by its title bar to where it ended.)
    drag(300, 650, 320, 640);
    EXPECT_NE(App::effector->goal, goal);
}

// Ghosts in the shown chain's pose hide behind it and ghosts in one pose hide each other, so
// the picture is taken after a single iteration toward a goal across the chain (the methods
// still far apart) with the shown chain put back to its rest pose, straight up.
TEST_F(LabFrameTest, CompareModeShowsEveryGhostInItsTint) {
    open(new LabFrame());
    App::Lab::Lab& lab = lab_frame->lab();
    lab.set_compare(true);
    ASSERT_EQ(lab.ghosts().size(), 4u);
    // After one iteration toward a goal across the chain the methods stand well apart.
    lab.set_iterations(1);
    App::effector->goal = Vec3f(-1.2f, 1.2f, 1.0f);
    frames(1);
    lab.paused = true;
    for (Brakel::JointBase* joint : App::system->joints)
        for (Brakel::JointBase::DOFBase* dof : {static_cast<Brakel::JointBase::DOFBase*>(&joint->dof_x),
                                                static_cast<Brakel::JointBase::DOFBase*>(&joint->dof_y),
                                                static_cast<Brakel::JointBase::DOFBase*>(&joint->dof_z),
                                                static_cast<Brakel::JointBase::DOFBase*>(&joint->dof_slide)})
            dof->value = dof->value_target = 0.0f;
    const Pixels picture = iterate();
    for (const App::Lab::Run& ghost : lab.ghosts()) {
        // A ghost over the black background shows its tint at the ghosts' opacity.
        const Vec3f tint = App::Lab::ghost_tint(ghost.method);
        int expected[3];
        for (int c = 0; c < 3; ++c) expected[c] = static_cast<int>(std::lround(tint[c] * App::Lab::GHOST_ALPHA * 255.0f));
        int found = 0;
        for (size_t at = 0; at < picture.size(); at += 4) {
            bool near = true;
            for (int c = 0; c < 3; ++c) near = near && std::abs(picture[at + c] - expected[c]) <= 3;
            if (near) ++found;
        }
        EXPECT_GE(found, 20) << ghost.method << " is not on screen";
    }
}

TEST_F(LabFrameTest, ABadScenePathTypedIntoThePanelShowsItsErrorAndKeepsTheScene) {
    open(new LabFrame(with_panel()));
    frames(2);
    Brakel::System* const shown = App::system;
    const App::Lab::ItemRect& field = item("scene_path");
    click_at(field.left + 20, field.centre_y());
    ASSERT_TRUE(until([&] { return lab_frame->imgui().wants_keyboard(); })) << "the path field did not take the keyboard";
    // "nowhere/here.json": the h typed into the field must not hide the panel.
    for (KeySym symbol : {XK_n, XK_o, XK_w, XK_h, XK_e, XK_r, XK_e, XK_slash, XK_h, XK_e, XK_r, XK_e, XK_period,
                          XK_j, XK_s, XK_o, XK_n})
        type_key(symbol);
    type_key(XK_Return);
    ASSERT_TRUE(until([&] { return !lab_frame->panel().scene_error().empty(); }));
    const std::string& error = lab_frame->panel().scene_error();
    EXPECT_EQ(error.rfind("nowhere/here.json", 0), 0u) << error;
    frames(1);
    EXPECT_NE(lab_frame->panel().item("scene_error"), nullptr) << "the error is not drawn";
    EXPECT_TRUE(lab_frame->panel_shown());
    EXPECT_EQ(App::system, shown);
    EXPECT_EQ(lab_frame->lab().scene_source(), "built-in");
}

}  // namespace
