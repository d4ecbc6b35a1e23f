// The executable's command line as a user meets it: --help, --version, the usage errors and
// the scene that fails to load (all before any window: they run without a display), and
// --screenshot, which runs headless frames and writes the window's picture.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/display.hpp"

extern char** environ;

namespace {

using namespace std::chrono_literals;

struct Outcome {
    bool exited = false;
    int status = -1;
    std::string out, err;
};

std::string slurp(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the demo with `arguments`, its standard output and error going to files, without
// DISPLAY when `with_display` is false; kills it if it has not ended within `timeout`.
Outcome run_demo(const std::vector<std::string>& arguments, bool with_display, std::chrono::seconds timeout) {
    const std::string base = ::testing::TempDir() + "lab_process_test." + std::to_string(getpid());
    const std::string out_path = base + ".out", err_path = base + ".err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv = {const_cast<char*>(IKDEMO_EXECUTABLE)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (with_display || std::strncmp(*e, "DISPLAY=", 8) != 0) env.push_back(*e);
    env.push_back(nullptr);
    pid_t pid = -1;
    Outcome outcome;
    const bool spawned = posix_spawn(&pid, IKDEMO_EXECUTABLE, &actions, nullptr, argv.data(), env.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!spawned) return outcome;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!outcome.exited) {
        if (waitpid(pid, &outcome.status, WNOHANG) == pid) {
            outcome.exited = true;
        } else if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            break;
        } else {
            std::this_thread::sleep_for(10ms);
        }
    }
    outcome.out = slurp(out_path);
    outcome.err = slurp(err_path);
    std::remove(out_path.c_str());
    std::remove(err_path.c_str());
    return outcome;
}

int exit_code(const Outcome& outcome) {
    return outcome.exited && WIFEXITED(outcome.status) ? WEXITSTATUS(outcome.status) : -1;
}

TEST(LabProcessTest, HelpAndVersionAnswerOnStandardOutput) {
    const Outcome help = run_demo({"--help"}, false, 10s);
    EXPECT_EQ(exit_code(help), 0);
    EXPECT_EQ(help.out.rfind("usage: ikdemo [--scene NAME|FILE]", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");

    const Outcome version = run_demo({"--version"}, false, 10s);
    EXPECT_EQ(exit_code(version), 0);
    EXPECT_EQ(version.out, std::string("ikdemo ") + IKDEMO_PROJECT_VERSION + "\n");
    EXPECT_EQ(version.err, "");
}

// Each mistake ends the program with status 2 before it opens a window (no display is
// given to it), saying what is wrong on the first line of standard error.
TEST(LabProcessTest, MistakesGiveTheirLineAndStatusTwo) {
    struct Case {
        std::vector<std::string> arguments;
        std::string first_line;
        bool usage_follows;
    };
    const Case cases[] = {
        {{"--bogus"}, "ikdemo: unknown option '--bogus'", true},
        {{"--solver", "newton"}, "ikdemo: unknown solver 'newton' (one of: pinv, transpose, dls, sdls, ccd)", true},
        {{"--frames", "0"}, "ikdemo: --frames needs a whole number from 1 to 5184000, got '0'", true},
        {{"--screenshot", "x.png"}, "ikdemo: --screenshot needs --frames N", true},
        {{"--scene"}, "ikdemo: --scene needs a value", true},
        {{"--scene", "/nonexistent-folder/chain.json"}, "ikdemo: /nonexistent-folder/chain.json", false},
        {{"--scene", "no-such-bundled-scene"}, "ikdemo: ", false},
    };
    for (const Case& c : cases) {
        const std::string where = ::testing::PrintToString(c.arguments);
        const Outcome outcome = run_demo(c.arguments, false, 10s);
        EXPECT_EQ(exit_code(outcome), 2) << where << "\n" << outcome.err;
        EXPECT_EQ(outcome.out, "") << where;
        const std::string first = outcome.err.substr(0, outcome.err.find('\n'));
        EXPECT_EQ(first.rfind(c.first_line, 0), 0u) << where << ": " << outcome.err;
        const std::string rest = outcome.err.substr(first.size() + 1 > outcome.err.size() ? outcome.err.size() : first.size() + 1);
        if (c.usage_follows) {
            EXPECT_EQ(rest.rfind("usage: ikdemo ", 0), 0u) << where << ": " << outcome.err;
        } else {
            EXPECT_EQ(rest, "") << where << ": a scene error is one line";
        }
    }
}

TEST(LabProcessTest, ScreenshotWritesTheWindowsPictureAfterItsFrames) {
    IKDEMO_NEED_DISPLAY();
    const std::string shot = ::testing::TempDir() + "lab_process_test_shot.png";
    std::remove(shot.c_str());
    const Outcome outcome = run_demo({"--screenshot", shot, "--frames", "3"}, true, 30s);
    EXPECT_EQ(exit_code(outcome), 0) << outcome.err;
    EXPECT_EQ(outcome.out, "");

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, shot.c_str())) << "no PNG at " << shot;
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    EXPECT_EQ(image.width, 1024u);
    EXPECT_EQ(image.height, 768u);
    // The picture is the demo's: the chain's cyan bodies are in it.
    int cyan = 0;
    for (size_t at = 0; at + 2 < rgb.size(); at += 3)
        if (rgb[at] < 60 && rgb[at + 1] > 200 && rgb[at + 2] > 200) ++cyan;
    EXPECT_GT(cyan, 50);
    std::remove(shot.c_str());

    const Outcome unwritable = run_demo({"--screenshot", "/nonexistent-folder/shot.png", "--frames", "1"}, true, 30s);
    EXPECT_EQ(exit_code(unwritable), 1);
    EXPECT_EQ(unwritable.err.rfind("ikdemo: /nonexistent-folder/shot.png: ", 0), 0u) << unwritable.err;
}

}  // namespace
