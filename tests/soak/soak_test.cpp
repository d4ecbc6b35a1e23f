// The demonstration's loop, run for many iterations on a debug context while a seeded random
// user drags the goal (also with Shift and into the sky), orbits past the poles, floods the
// wheel, holds and repeats keys, resizes from 1 x 1 to 4096 x 4096, minimises and restores,
// and asks to close (the test keeps the loop going). Input goes through the platform's window
// procedure as translated X events would, so a run is the same every time.
//
// A severe driver message ends the process in a debug context, so any GL error fails the run.
// After every iteration all degree-of-freedom values and the goal are finite and the slide is
// within its limits; resident memory, measured at the same window size, stays flat after the
// warm-up. IKDEMO_SOAK_ITERATIONS sets the length (scripts/soak runs 20000).
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "app/demo_lifecycle.hpp"
#include "app/my_frame.hpp"
#include "app/scene.hpp"
#include "kinematics/kinematics.hpp"
#include "platform/frame_base.hpp"
#include "platform/message.hpp"
#include "platform/native_window.hpp"
#include "platform/window_procedure.hpp"
#include "support/display.hpp"

namespace {

using Sarn::Message;
using Sarn::MessageKind;

constexpr unsigned SEED = 20141213;
constexpr int DEFAULT_ITERATIONS = 800;
constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;
constexpr int KEY_SHIFT = 16;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_S = 83;
constexpr int WHEEL_NOTCH = 120;
constexpr float SLIDE_MIN = -0.3f;
constexpr float SLIDE_MAX = 0.5f;
// Growth of the lowest resident memory reading from the third to the last quarter of the
// readings after the warm-up. Generous, as the allocator and the driver keep caches; AddressSanitizer
// also keeps up to 256 MiB of freed memory in its quarantine. A leak of one framebuffer per
// resize, or of a few KiB per frame over a long soak, still exceeds it.
#if defined(__SANITIZE_ADDRESS__)  // g++
#define IKDEMO_SOAK_ASAN 1
#elif defined(__has_feature)  // clang++
#if __has_feature(address_sanitizer)
#define IKDEMO_SOAK_ASAN 1
#endif
#endif
#if defined(IKDEMO_SOAK_ASAN)
constexpr long RSS_GROWTH_LIMIT = (64L + 256L) << 20;
#else
constexpr long RSS_GROWTH_LIMIT = 64L << 20;
#endif

int iteration_count() {
    const char* text = std::getenv("IKDEMO_SOAK_ITERATIONS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : DEFAULT_ITERATIONS;
}

long resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    long pages_total = 0, pages_resident = 0;
    statm >> pages_total >> pages_resident;
    return pages_resident * sysconf(_SC_PAGESIZE);
}

enum class Gesture { Idle, Drag, ShiftDrag, SkyDrag, Orbit, WheelFlood, RepeatedKey, HeldKey, Resize, Minimise, Close };

const char* name_of(Gesture g) {
    switch (g) {
        case Gesture::Idle: return "idle";
        case Gesture::Drag: return "drag";
        case Gesture::ShiftDrag: return "shift drag";
        case Gesture::SkyDrag: return "drag into the sky";
        case Gesture::Orbit: return "orbit";
        case Gesture::WheelFlood: return "wheel flood";
        case Gesture::RepeatedKey: return "repeated key";
        case Gesture::HeldKey: return "held key";
        case Gesture::Resize: return "resize";
        case Gesture::Minimise: return "minimise and restore";
        case Gesture::Close: return "close request";
    }
    return "?";
}

// A user with a fixed seed. Gestures span several loop iterations, as a real drag does; each
// iteration sends the messages of one step of the current gesture.
class RandomUser {
public:
    RandomUser(App::MyFrame& frame, unsigned seed) : frame_(frame), rng_(seed) {}

    // Sends this iteration's messages; returns true when they asked the demo to quit.
    bool act() {
        asked_to_quit_ = false;
        if (steps_left_ == 0) start();
        step();
        --steps_left_;
        if (steps_left_ == 0) finish();
        return asked_to_quit_;
    }

    std::map<Gesture, int> started;
    int min_extent = 1 << 30;
    int max_extent = 0;
    float min_elevation = 0.0f, max_elevation = 0.0f;
    int floods_in = 0, floods_out = 0;

private:
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }

    void send(Message m) {
        m.window = frame_.native_window->handle;
        Sarn::window_procedure(m);
    }
    void send(MessageKind kind) {
        Message m;
        m.kind = kind;
        send(m);
    }
    void key(MessageKind kind, int code) {
        Message m;
        m.kind = kind;
        m.key = code;
        send(m);
        if (kind == MessageKind::KeyDown && code == KEY_ESCAPE) asked_to_quit_ = true;
    }
    void move(int x, int y) {
        Message m;
        m.kind = MessageKind::MouseMove;
        m.x = x;
        m.y = y;
        send(m);
        x_ = x;
        y_ = y;
    }
    void size(int kind, int width, int height) {
        Message m;
        m.kind = MessageKind::Size;
        m.size_kind = kind;
        m.width = width;
        m.height = height;
        send(m);
    }
    // A point over the window, now and then a little beyond its edges (the pointer of a held
    // button keeps reporting there).
    int over(int extent) { return uniform(-40, std::max(extent, 1) + 40); }

    void start() {
        const int pick = uniform(0, 99);
        gesture_ = pick < 10   ? Gesture::Idle
                   : pick < 28 ? Gesture::Drag
                   : pick < 40 ? Gesture::ShiftDrag
                   : pick < 48 ? Gesture::SkyDrag
                   : pick < 62 ? Gesture::Orbit
                   : pick < 70 ? Gesture::WheelFlood
                   : pick < 76 ? Gesture::RepeatedKey
                   : pick < 82 ? Gesture::HeldKey
                   : pick < 90 ? Gesture::Resize
                   : pick < 95 ? Gesture::Minimise
                               : Gesture::Close;
        ++started[gesture_];
        const int w = frame_.size.width, h = frame_.size.height;
        switch (gesture_) {
            case Gesture::Drag:
            case Gesture::ShiftDrag:
            case Gesture::SkyDrag:
                steps_left_ = uniform(2, 30);
                if (gesture_ == Gesture::ShiftDrag) key(MessageKind::KeyDown, KEY_SHIFT);
                move(over(w), gesture_ == Gesture::SkyDrag ? uniform(0, std::max(h / 8, 1)) : over(h));
                send(MessageKind::LeftDown);
                break;
            case Gesture::Orbit:
                steps_left_ = uniform(2, 20);
                orbit_dx_ = uniform(-40, 40);
                // Mostly toward the far pole, so the elevation goes past +-90 degrees both ways.
                orbit_dy_ = uniform(15, 60) * (App::camera_angles[1] > 0.0f ? -1 : 1) * (chance(0.8) ? 1 : -1);
                move(over(w), over(h));
                send(MessageKind::RightDown);
                break;
            case Gesture::HeldKey:
                steps_left_ = uniform(2, 40);
                held_key_ = chance(0.5) ? KEY_SHIFT : uniform('0', 'Z');
                key(MessageKind::KeyDown, held_key_);
                break;
            case Gesture::Minimise:
                steps_left_ = uniform(2, 10);
                restore_width_ = w;
                restore_height_ = h;
                // X keeps a minimised window's size; Windows reports 0 x 0.
                if (chance(0.5)) {
                    size(Sarn::SizeKind::MINIMIZED, w, h);
                } else {
                    size(Sarn::SizeKind::MINIMIZED, 0, 0);
                }
                break;
            default:
                steps_left_ = gesture_ == Gesture::Idle ? uniform(1, 10) : 1;
                break;
        }
    }

    void step() {
        switch (gesture_) {
            case Gesture::Drag:
            case Gesture::ShiftDrag:
                move(x_ + uniform(-60, 60), y_ + uniform(-60, 60));
                break;
            case Gesture::SkyDrag:
                move(x_ + uniform(-30, 30), std::max(0, y_ - uniform(0, 40)));
                break;
            case Gesture::Orbit:
                move(x_ + orbit_dx_, y_ + orbit_dy_);
                min_elevation = std::min(min_elevation, App::camera_angles[1]);
                max_elevation = std::max(max_elevation, App::camera_angles[1]);
                break;
            case Gesture::WheelFlood: {
                const int notch = chance(0.5) ? WHEEL_NOTCH : -WHEEL_NOTCH;
                ++(notch > 0 ? floods_in : floods_out);
                for (int n = uniform(10, 120); n > 0; --n) {
                    Message m;
                    m.kind = chance(0.9) ? MessageKind::Wheel : MessageKind::HorizontalWheel;
                    m.wheel = notch;
                    send(m);
                }
                break;
            }
            case Gesture::RepeatedKey: {
                // A held key repeats key-down without releases.
                const int code = chance(0.7) ? KEY_S : uniform('0', 'Z');
                for (int n = uniform(1, 12); n > 0; --n) key(MessageKind::KeyDown, code);
                key(MessageKind::KeyUp, code);
                break;
            }
            case Gesture::HeldKey:
                if (chance(0.3)) key(MessageKind::KeyDown, held_key_);
                break;
            case Gesture::Resize: {
                int width, height;
                switch (uniform(0, 5)) {
                    case 0: width = height = 1; break;
                    case 1: width = height = 4096; break;
                    case 2: width = 1; height = 4096; break;
                    case 3: width = 4096; height = 1; break;
                    default: width = uniform(1, 1600); height = uniform(1, 1200); break;
                }
                min_extent = std::min({min_extent, width, height});
                max_extent = std::max({max_extent, width, height});
                size(chance(0.2) ? Sarn::SizeKind::MAXIMIZED : Sarn::SizeKind::RESTORED, width, height);
                break;
            }
            case Gesture::Close:
                if (chance(0.5)) {
                    send(MessageKind::Close);
                    asked_to_quit_ = true;
                } else {
                    key(MessageKind::KeyDown, KEY_ESCAPE);
                    key(MessageKind::KeyUp, KEY_ESCAPE);
                }
                break;
            default:
                break;
        }
    }

    void finish() {
        switch (gesture_) {
            case Gesture::Drag:
            case Gesture::SkyDrag:
                send(MessageKind::LeftUp);
                break;
            case Gesture::ShiftDrag:
                send(MessageKind::LeftUp);
                key(MessageKind::KeyUp, KEY_SHIFT);
                break;
            case Gesture::Orbit:
                send(MessageKind::RightUp);
                break;
            case Gesture::HeldKey:
                key(MessageKind::KeyUp, held_key_);
                break;
            case Gesture::Minimise:
                size(Sarn::SizeKind::RESTORED, restore_width_, restore_height_);
                break;
            default:
                break;
        }
    }

    App::MyFrame& frame_;
    std::mt19937 rng_;
    Gesture gesture_ = Gesture::Idle;
    int steps_left_ = 0;
    int x_ = 0, y_ = 0;
    int orbit_dx_ = 0, orbit_dy_ = 0;
    int held_key_ = 0;
    int restore_width_ = WIDTH, restore_height_ = HEIGHT;
    bool asked_to_quit_ = false;
};

// Which degree of freedom or goal component is not finite, or the slide out of its limits.
std::string state_fault() {
    const Brakel::JointBase* ball = App::system->joints[0];
    const Brakel::JointBase* slide = App::system->joints[1];
    const Brakel::JointBase::DOFBase* dofs[] = {&ball->dof_x, &ball->dof_y, &ball->dof_z, &slide->dof_slide};
    const char* names[] = {"ball X", "ball Y", "ball Z", "slide"};
    char text[200];
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(dofs[i]->value) || !std::isfinite(dofs[i]->value_target)) {
            std::snprintf(text, sizeof text, "%s is %g (target %g)", names[i], dofs[i]->value, dofs[i]->value_target);
            return text;
        }
    }
    const float s = slide->dof_slide.value;
    const float st = slide->dof_slide.value_target;
    if (s < SLIDE_MIN || s > SLIDE_MAX || st < SLIDE_MIN || st > SLIDE_MAX) {
        std::snprintf(text, sizeof text, "slide %a (target %a) outside [-0.3, 0.5]", s, st);
        return text;
    }
    const Vec3f& g = App::effector->goal;
    if (!std::isfinite(g[0]) || !std::isfinite(g[1]) || !std::isfinite(g[2])) {
        std::snprintf(text, sizeof text, "goal (%g, %g, %g)", g[0], g[1], g[2]);
        return text;
    }
    return "";
}

class Soak : public ::testing::Test {
protected:
    // Start-up as the program does it, with a debug context.
    void SetUp() override {
        IKDEMO_NEED_DISPLAY();
        App::DemoOptions options;
        options.debug_context = true;
        frame = App::start_demo(options);
    }

    // Teardown in the program's order.
    void TearDown() override {
        if (frame == nullptr) return;
        App::stop_graphics(frame);
        App::stop_platform();
    }

    // One loop iteration as main runs it, without the rate limiter: it only sleeps.
    void iterate() {
        Sarn::process_messages();
        App::step_solver();
        frame->update(true);
    }

    // Resident memory with the window back at its start size, so that a large framebuffer of
    // the last resize does not count.
    long settled_resident_bytes() {
        Message m;
        m.window = frame->native_window->handle;
        m.kind = MessageKind::Size;
        m.width = WIDTH;
        m.height = HEIGHT;
        Sarn::window_procedure(m);
        iterate();
        return resident_bytes();
    }

    App::MyFrame* frame = nullptr;
};

TEST_F(Soak, RandomUserKeepsTheDemoSound) {
    const int iterations = iteration_count();
    const int warm_up = std::max(100, iterations / 5);
    const int checkpoint_every = std::max(50, (iterations - warm_up) / 20);
    RandomUser user(*frame, SEED);
    // Resident memory at checkpoints after the warm-up. A single reading may still hold the
    // pages of a large framebuffer freed shortly before, so each stretch of the run is judged by
    // its lowest reading: a leak raises every later one, a passing cache only some.
    std::vector<long> rss_checkpoints;

    for (int i = 0; i < iterations; ++i) {
        if (i >= warm_up && (i - warm_up) % checkpoint_every == 0) rss_checkpoints.push_back(settled_resident_bytes());
        const bool asked_to_quit = user.act();
        // Closing and Escape only clear `running`; the test ignores the request and goes on.
        ASSERT_EQ(App::running, !asked_to_quit) << "iteration " << i;
        App::running = true;
        iterate();
        const std::string fault = state_fault();
        ASSERT_EQ(fault, "") << "iteration " << i;
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "iteration " << i;
    }
    rss_checkpoints.push_back(settled_resident_bytes());
    // The floor still rises in a few steps through the first half of a long run and then stays
    // (caches of the driver, as far as we can tell); the second half must be flat.
    const auto n = static_cast<std::ptrdiff_t>(rss_checkpoints.size());
    const auto third_quarter = rss_checkpoints.begin() + n / 2;
    const auto last_quarter = rss_checkpoints.begin() + (3 * n) / 4;
    const long rss_third_quarter = *std::min_element(third_quarter, last_quarter);
    const long rss_last_quarter = *std::min_element(last_quarter, rss_checkpoints.end());

    std::printf("soak: %d iterations (seed %u); resident memory (MiB) every %d iterations after the warm-up (%d):",
                iterations, SEED, checkpoint_every, warm_up);
    for (long rss : rss_checkpoints) std::printf(" %.0f", rss / 1048576.0);
    std::printf("\n  lowest in the third quarter %.1f MiB, in the last quarter %.1f MiB\n", rss_third_quarter / 1048576.0,
                rss_last_quarter / 1048576.0);
    for (const auto& [gesture, count] : user.started) std::printf("  %-22s %d\n", name_of(gesture), count);
    std::printf("  sizes from %d to %d, elevation from %.0f to %.0f degrees, %d wheel floods in and %d out\n",
                user.min_extent, user.max_extent, user.min_elevation, user.max_elevation, user.floods_in,
                user.floods_out);

    EXPECT_LT(rss_last_quarter - rss_third_quarter, RSS_GROWTH_LIMIT);
    // The seed must have taken the user everywhere this test claims it goes.
    EXPECT_EQ(user.started.size(), 11u);
    EXPECT_EQ(user.min_extent, 1);
    EXPECT_EQ(user.max_extent, 4096);
    EXPECT_LT(user.min_elevation, -90.0f);
    EXPECT_GT(user.max_elevation, 90.0f);
    EXPECT_GT(user.floods_in, 0);
    EXPECT_GT(user.floods_out, 0);
}

}  // namespace
