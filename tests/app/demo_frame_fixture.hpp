#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "app/app_state.hpp"
#include "app/my_frame.hpp"
#include "app/scene.hpp"
#include "graphics/orvel.hpp"
#include "kinematics/effector.hpp"
#include "platform/context.hpp"
#include "platform/frame_base.hpp"
#include "platform/message.hpp"
#include "platform/native_window.hpp"
#include "platform/window_procedure.hpp"
#include "support/display.hpp"
#include "window_shown.hpp"

// The demonstration as main builds it, minus the loop: one debug context and the graphics
// library per test executable (a severe driver message ends the process, so GL errors fail
// the run), and a fresh scene, application state and MyFrame for every test. Messages go
// through the platform's window procedure exactly as translated X events would.
class DemoFrameEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        if (App::context == nullptr) return;
        Orvel::deinit();
        delete App::context;
        App::context = nullptr;
        Sarn::deinit();
    }
};

inline ::testing::Environment* const demo_frame_environment =
    ::testing::AddGlobalTestEnvironment(new DemoFrameEnvironment);

// The context and graphics library (once per executable, as main starts them), then the
// application state and scene main starts from.
inline void start_demo_state() {
    if (App::context == nullptr) {
        Sarn::init();
        App::context = new Sarn::Context(4, 0, true);
        Orvel::init();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
    }
    App::running = true;
    App::window_width = 1024;
    App::window_height = 768;
    App::camera_angles[0] = 20.0f;
    App::camera_angles[1] = 20.0f;
    App::camera_distance = 6.0f;
    App::build_scene();
}

class DemoFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        IKDEMO_NEED_DISPLAY();
        start_demo_state();
        frame = new App::MyFrame();
        App::context->make_current(frame);
        App::context->set_vsync(false);
        ASSERT_TRUE(pump_until([&] { return frame->size.width == 1024 && frame->size.height == 768; }))
            << "the frame never heard of its size";
        // The window manager reparents and maps the fresh window, and the driver takes the
        // window's size (for its back and depth buffers) anew only when a frame is presented.
        // Until then picking may read outside the buffers it still has, so wait until the
        // server shows the window at the frame's size, then present a first frame, as the loop
        // would.
        ASSERT_TRUE(pump_until([&] { return window_shown(frame->native_window->handle, 1024, 768); }))
            << "the window was not shown at 1024 x 768";
        frame->update(true);
    }

    void TearDown() override {
        if (frame == nullptr) return;
        App::context->make_current(static_cast<Sarn::Frame::FrameBase*>(nullptr));
        delete frame;
        frame = nullptr;
        App::destroy_scene();
    }

    // Handles pending window-system events until `done` holds or two seconds have passed.
    template <typename Condition>
    bool pump_until(Condition done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (true) {
            Sarn::process_messages();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Hands one message for the frame's window to the window procedure.
    void send(Sarn::MessageKind kind, int x = 0, int y = 0) {
        Sarn::Message message;
        message.window = frame->native_window->handle;
        message.kind = kind;
        message.x = x;
        message.y = y;
        Sarn::window_procedure(message);
    }
    void send_key(Sarn::MessageKind kind, int key) {
        Sarn::Message message;
        message.window = frame->native_window->handle;
        message.kind = kind;
        message.key = key;
        Sarn::window_procedure(message);
    }
    void send_size(int width, int height, int size_kind) {
        Sarn::Message message;
        message.window = frame->native_window->handle;
        message.kind = Sarn::MessageKind::Size;
        message.width = width;
        message.height = height;
        message.size_kind = size_kind;
        Sarn::window_procedure(message);
    }
    void send_wheel(int amount) {
        Sarn::Message message;
        message.window = frame->native_window->handle;
        message.kind = Sarn::MessageKind::Wheel;
        message.wheel = amount;
        Sarn::window_procedure(message);
    }

    // One loop iteration as main runs it, without the message pump and the rate limit.
    void iterate() {
        App::step_solver();
        frame->update(true);
    }

    // RGBA bytes of the window's back buffer, bottom row first.
    std::vector<unsigned char> read_window() const {
        std::vector<unsigned char> pixels(static_cast<size_t>(frame->size.width) * frame->size.height * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, frame->size.width, frame->size.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    Vec3f& goal() { return App::effector->goal; }

    App::MyFrame* frame = nullptr;
};
