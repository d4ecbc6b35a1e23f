#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

extern char** environ;

// The demo executable running as a child process, its standard output captured through a pipe
// or closed. A child still running when the object goes away is killed.
class DemoProcess {
public:
    enum class Output { Captured, Closed };

    explicit DemoProcess(const char* path, Output output = Output::Captured) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (output == Output::Captured) {
            posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        } else {
            posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
        }
        char* argv[] = {const_cast<char*>(path), nullptr};
        if (posix_spawn(&pid_, path, &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        output_fd_ = fds[0];
        fcntl(output_fd_, F_SETFL, O_NONBLOCK);
    }

    ~DemoProcess() {
        if (running()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (output_fd_ >= 0) close(output_fd_);
    }

    DemoProcess(const DemoProcess&) = delete;
    DemoProcess& operator=(const DemoProcess&) = delete;

    bool started() const { return pid_ > 0; }
    bool running() const { return started() && !exited_; }

    // Everything written to standard output so far.
    const std::string& output() {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(output_fd_, buffer, sizeof buffer)) > 0) output_.append(buffer, static_cast<size_t>(n));
        return output_;
    }

    // Waits up to `timeout` for the child to end; true with its wait status if it did.
    bool wait_exit(std::chrono::milliseconds timeout, int& status) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            output();
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                output();
                return true;
            }
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

private:
    pid_t pid_ = -1;
    int output_fd_ = -1;
    bool exited_ = false;
    std::string output_;
};

// How often `needle` occurs in `text`.
inline int count_occurrences(const std::string& text, const std::string& needle) {
    int count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++count;
    return count;
}
