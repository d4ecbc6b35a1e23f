#include "lab/plot.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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

bool draw_plot(const std::string& csv_path, const std::string& png_path, float tolerance, const std::string& title,
               std::string& error) {
    const std::string script = find_plot_script();
    if (!is_file(script)) {
        error = "cannot find the plotting script " + script;
        return false;
    }
    const std::string python = find_python();
    char tolerance_text[32];
    std::snprintf(tolerance_text, sizeof tolerance_text, "%.9g", static_cast<double>(tolerance));
    std::vector<std::string> arguments = {python, script, csv_path, png_path, "--tolerance", tolerance_text,
                                          "--title", title};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    const int spawned = posix_spawnp(&child, python.c_str(), nullptr, nullptr, argv.data(), environ);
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
    error = "the plotting script failed (" + python + " " + script + ", " +
            (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                               : "signal " + std::to_string(WTERMSIG(status))) +
            ")";
    return false;
}

}  // namespace Lab
