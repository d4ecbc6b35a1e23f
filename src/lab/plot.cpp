#include "lab/plot.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/printable.hpp"
#include "base/output_file.hpp"
#include "kinematics/solvers/registry.hpp"
#include "lab/temporary_file.hpp"

extern char** environ;

namespace Lab {

namespace {

constexpr const char* SCRIPT_NAME = "plot_lab.py";
constexpr const char* DEBIAN_PYTHON = "/usr/bin/python3";

bool is_file(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

// The folder holding the running program, from /proc; empty if unknown.
std::string program_dir() {
    std::vector<char> buffer(4096);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return "";
    const std::string path(buffer.data(), static_cast<std::size_t>(length));
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// The last line of `text` that has anything on it.
std::string last_line(const std::string& text) {
    std::string::size_type end = text.find_last_not_of(" \t\r\n");
    if (end == std::string::npos) return "";
    const std::string::size_type start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// Runs the plotting script with `arguments`, its standard error kept aside: a failure is told
// in one line (the script's last, a Python traceback's last), not as the whole traceback.
bool run_script(const std::vector<std::string>& script_arguments, std::string& error) {
    const std::string script = find_plot_script();
    if (!is_file(script)) {
        error = "cannot find the plotting script " + script;
        return false;
    }
    const std::string python = find_python();
    std::vector<std::string> arguments = {python, script};
    arguments.insert(arguments.end(), script_arguments.begin(), script_arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    TemporaryFile messages(".txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!messages.path.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, messages.path.c_str(), O_WRONLY | O_TRUNC, 0600);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, python.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        error = "cannot run " + python + " for the plot: " + std::strerror(spawned) +
                " (the plot needs python3 with Debian's python3-matplotlib)";
        return false;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) {
            error = std::string("waiting for the plotting script: ") + std::strerror(errno);
            return false;
        }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    std::ifstream file(messages.path);
    const std::string said = last_line(std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()));
    error = "the plotting script failed (" + python + " " + script + ", " +
            (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                               : "signal " + std::to_string(WTERMSIG(status))) +
            ")" + (said.empty() ? "" : ": " + printable(said));
    return false;
}

}  // namespace

std::string find_plot_script() {
    const std::string dir = program_dir();
    if (!dir.empty()) {
        const std::string installed = dir + "/../share/ikdemo/" + SCRIPT_NAME;
        if (is_file(installed)) return installed;
    }
    return std::string(IKLAB_SOURCE_SCRIPTS_DIR) + "/" + SCRIPT_NAME;
}

std::string find_python() {
    const char* chosen = std::getenv("IKDEMO_PYTHON");
    if (chosen != nullptr && chosen[0] != '\0') return chosen;
    if (access(DEBIAN_PYTHON, X_OK) == 0) return DEBIAN_PYTHON;
    return "python3";
}

bool draw_plot(const std::string& csv_path, OutputFile& png, float tolerance, const std::string& title,
               std::string& error) {
    TemporaryFile drawn(".png");
    if (drawn.path.empty()) {
        error = "cannot make a temporary file for the plot";
        return false;
    }
    char tolerance_text[32];
    std::snprintf(tolerance_text, sizeof tolerance_text, "%.9g", static_cast<double>(tolerance));
    std::vector<std::string> arguments = {csv_path, drawn.path, "--tolerance", tolerance_text, "--title", title};
    // Every method keeps its own colour, whichever solvers a run measures.
    for (const Brakel::Solvers::Method& method : Brakel::Solvers::methods()) {
        char colour[64];
        std::snprintf(colour, sizeof colour, "%s=#%02x%02x%02x", method.name, static_cast<int>(255 * method.tint[0] + 0.5f),
                      static_cast<int>(255 * method.tint[1] + 0.5f), static_cast<int>(255 * method.tint[2] + 0.5f));
        arguments.insert(arguments.end(), {"--colour", colour});
    }
    if (!run_script(arguments, error)) return false;
    std::ifstream file(drawn.path, std::ios::binary);
    const std::string picture((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.good() && !file.eof()) {
        error = "cannot read the plot the script drew";
        return false;
    }
    return png.write(picture, error) && png.commit(error);
}

bool draw_plot(const std::string& csv_path, const std::string& png_path, float tolerance, const std::string& title,
               std::string& error) {
    OutputFile png;
    return png.open(png_path, error) && draw_plot(csv_path, png, tolerance, title, error);
}

bool check_plotting(std::string& error) { return run_script({"--check"}, error); }

}  // namespace Lab
