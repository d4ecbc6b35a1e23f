// Start-up time and peak resident memory of the demo executable, as a user starts it.
//
// Each run forks and execs the real ikdemo with first_frame_probe preloaded, which reports
// through a pipe when the dynamic loader is done, when the core context is current, when the
// first frame's commands are issued and finished, and when the first swap returns; also every
// shader compile and link with its duration. The demo then runs for --seconds, gets one left
// drag over the ground (as a user's session would: it builds the picking program), and is
// closed through its close button (WM_DELETE_WINDOW); wait4 gives its peak resident set.
//
// Runs alternate between a cold Mesa shader cache (a new empty MESA_SHADER_CACHE_DIR each run)
// and a warm one (one directory primed by an unreported run first), so both see the same
// machine load. The file-system page cache is warm in both. Needs an X display.
//
// With --floor, floor_program (the bare sequence any OpenGL program on this platform must run
// before its first frame) runs beside the demo, alternately and under the same probe, each
// with its own warm cache, and so does floor_program --multisample (the same plus the demo's
// multisampled framebuffer, cleared and copied to the window); the closing table gives the
// demo's medians as multiples of both. --before PATH runs an earlier build of the demo in the
// same rotation, so a change's before-and-after figure comes from one run.
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "startup_probe.hpp"
#include "support/sample_statistics.hpp"
#include "x_client.hpp"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using StartupProbe::Kind;

// A program this benchmark starts: what to exec (with at most one argument), the title of its
// window and whether it draws anything before its first swap (the floor only clears).
struct Program {
    const char* name;
    const char* executable;
    const char* argument;
    const char* title;
    bool draws;
};

Program DEMO{"demo", IKDEMO_EXECUTABLE, nullptr, "Inverse Kinematics - Tervanis - 2014", true};
const Program FLOOR{"floor", IKDEMO_FLOOR_EXECUTABLE, nullptr, "ikdemo start-up floor", false};
// The floor plus the demo's multisampled framebuffer, cleared and copied to the window.
const Program FLOOR_FBO{"floor+fbo", IKDEMO_FLOOR_EXECUTABLE, "--multisample", "ikdemo start-up floor", false};
// An earlier build of the demo (--before), measured in the same run for a before-and-after figure.
Program BEFORE{"before", nullptr, nullptr, "Inverse Kinematics - Tervanis - 2014", true};
// The probe's descriptor in the demo: high enough not to meet anything the demo opens first.
constexpr int PROBE_FD = 100;

struct Run {
    bool ok = false;
    // Milliseconds since exec.
    double loaded_ms = -1, context_ms = -1, first_draw_ms = -1, submitted_ms = -1, finished_ms = -1,
           presented_ms = -1;
    // Milliseconds inside calls (and their number) before the first frame was presented.
    double shader_ms_before = 0;  // compile and link
    int shader_calls_before = 0;
    double storage_ms = 0;        // renderbuffer allocations
    int storage_calls = 0;
    double draws_ms = 0;          // draw calls
    int draw_calls = 0;
    double blits_ms = 0;          // framebuffer copies
    int blit_calls = 0;
    double configs_ms = 0;        // framebuffer-configuration attribute queries
    int config_calls = 0;
    double shader_ms_after = 0;   // compile and link after it: the picking program, on the first drag
    int shader_calls_after = 0;
    double hwm_mib = -1;          // VmHWM just before closing
    double maxrss_mib = -1;       // ru_maxrss after exit
    std::string error;
};

// A field of /proc/<pid>/status in KiB, or -1.
long status_kib(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + (pid > 0 ? std::to_string(pid) : std::string("self")) + "/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::atol(line.c_str() + length + 1);
    return -1;
}

std::string make_temp_dir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/ikdemo-shader-cache.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("startup_bench: mkdtemp");
        std::exit(1);
    }
    return pattern;
}

void remove_tree(const std::string& path) {
    nftw(path.c_str(), [](const char* p, const struct stat*, int, FTW*) { return ::remove(p); }, 16,
         FTW_DEPTH | FTW_PHYS);
}

long tree_bytes(const std::string& path) {
    static long total;
    total = 0;
    nftw(path.c_str(),
         [](const char*, const struct stat* st, int type, FTW*) {
             if (type == FTW_F) total += st->st_size;
             return 0;
         },
         16, FTW_PHYS);
    return total;
}

// The demo's environment: ours with the probe preloaded, the software renderer and the cache.
std::vector<std::string> child_environment(const std::string& cache_dir) {
    std::vector<std::string> env;
    std::string preload = IKDEMO_PROBE;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        auto is = [&](const char* name) { return entry.compare(0, std::strlen(name) + 1, std::string(name) + "=") == 0; };
        if (is("LD_PRELOAD")) preload += ":" + entry.substr(std::strlen("LD_PRELOAD="));
        else if (!is("MESA_SHADER_CACHE_DIR") && !is("LIBGL_ALWAYS_SOFTWARE") && !is(StartupProbe::FD_VARIABLE))
            env.push_back(entry);
    }
    env.push_back("LD_PRELOAD=" + preload);
    env.push_back("MESA_SHADER_CACHE_DIR=" + cache_dir);
    env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
    env.push_back(std::string(StartupProbe::FD_VARIABLE) + "=" + std::to_string(PROBE_FD));
    return env;
}

class ProbeReader {
public:
    explicit ProbeReader(int fd) : fd_(fd) {}
    // Reads what is there (waiting up to `timeout_ms` for the first bytes); false at end of file.
    bool poll_once(int timeout_ms, Run& run) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) <= 0) return true;
        char chunk[4096];
        const ssize_t n = read(fd_, chunk, sizeof chunk);
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<size_t>(n));
        while (buffer_.size() >= sizeof(StartupProbe::Record)) {
            StartupProbe::Record record{};
            std::memcpy(&record, buffer_.data(), sizeof record);
            buffer_.erase(0, sizeof record);
            take(record, run);
        }
        return true;
    }
    bool presented() const { return presented_ns_ >= 0; }

private:
    double since_exec(std::int64_t at_ns) const { return 1e-6 * static_cast<double>(at_ns - exec_ns_); }
    // A group of calls summed by the probe: milliseconds inside them and how many.
    static void take_total(const StartupProbe::Record& record, double& ms, int& calls) {
        ms = 1e-6 * static_cast<double>(record.duration_ns);
        calls = record.count;
    }
    void take(const StartupProbe::Record& record, Run& run) {
        switch (static_cast<Kind>(record.kind)) {
            case Kind::Exec: exec_ns_ = record.at_ns; break;
            case Kind::Loaded: run.loaded_ms = since_exec(record.at_ns); break;
            case Kind::Context: run.context_ms = since_exec(record.at_ns); break;
            case Kind::FirstDraw: run.first_draw_ms = since_exec(record.at_ns); break;
            case Kind::Draws: take_total(record, run.draws_ms, run.draw_calls); break;
            case Kind::Storage: take_total(record, run.storage_ms, run.storage_calls); break;
            case Kind::Blits: take_total(record, run.blits_ms, run.blit_calls); break;
            case Kind::Configs: take_total(record, run.configs_ms, run.config_calls); break;
            case Kind::Submitted: run.submitted_ms = since_exec(record.at_ns); break;
            case Kind::Finished: run.finished_ms = since_exec(record.at_ns); break;
            case Kind::Presented:
                presented_ns_ = record.at_ns;
                run.presented_ms = since_exec(record.at_ns);
                break;
            case Kind::Shader:
                // The pipe keeps the order of the calls.
                if (presented_ns_ < 0) {
                    run.shader_ms_before += 1e-6 * static_cast<double>(record.duration_ns);
                    ++run.shader_calls_before;
                } else {
                    run.shader_ms_after += 1e-6 * static_cast<double>(record.duration_ns);
                    ++run.shader_calls_after;
                }
                break;
        }
    }
    int fd_;
    std::string buffer_;
    std::int64_t exec_ns_ = 0;
    std::int64_t presented_ns_ = -1;
};

// A left drag over the ground, as in the demo's own session test.
void drag(XClient& x, Window window) {
    x.move_pointer(window, 700, 600);
    x.button(1, true);
    for (int step = 1; step <= 10; ++step) {
        x.move_pointer(window, 700 + 10 * step, 600 - 5 * step);
        std::this_thread::sleep_for(30ms);
    }
    x.button(1, false);
}

Run run_once(XClient& x, const Program& program, const std::string& cache_dir, double seconds, bool with_drag) {
    Run run;
    const std::vector<std::string> env_strings = child_environment(cache_dir);
    std::vector<char*> envp;
    for (const std::string& s : env_strings) envp.push_back(const_cast<char*>(s.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.executable), const_cast<char*>(program.argument), nullptr};

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        run.error = "pipe failed";
        return run;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        run.error = "fork failed";
        return run;
    }
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        const int null_fd = open("/dev/null", O_WRONLY);
        if (null_fd < 0 || dup2(null_fd, STDOUT_FILENO) < 0 || dup2(fds[1], PROBE_FD) < 0) _exit(126);
        const StartupProbe::Record record{static_cast<std::int32_t>(Kind::Exec), 0, StartupProbe::now_ns(), 0};
        if (write(PROBE_FD, &record, sizeof record) != static_cast<ssize_t>(sizeof record)) _exit(126);
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    close(fds[1]);
    ProbeReader reader(fds[0]);

    bool open = true;
    int status = 0;
    rusage usage{};
    bool reaped = false;
    auto try_reap = [&] {
        if (!reaped && wait4(pid, &status, WNOHANG, &usage) == pid) reaped = true;
        return reaped;
    };

    const auto first_frame_deadline = std::chrono::steady_clock::now() + 120s;
    while (open && !reader.presented() && !try_reap() && std::chrono::steady_clock::now() < first_frame_deadline)
        open = reader.poll_once(100, run);
    if (!reader.presented()) {
        run.error = reaped ? "the demo ended before its first frame" : "no first frame within 120 s";
    } else {
        const Window window = x.wait_for_window(program.title, 20s);
        if (window == 0) {
            run.error = std::string("no window titled \"") + program.title + "\"";
        } else {
            auto keep_reading = [&](std::chrono::duration<double> time) {
                const auto until = std::chrono::steady_clock::now() + time;
                while (std::chrono::steady_clock::now() < until && !try_reap())
                    if (open) open = reader.poll_once(50, run);
                    else std::this_thread::sleep_for(50ms);
            };
            keep_reading(std::chrono::duration<double>(seconds));
            if (with_drag && !reaped) {
                drag(x, window);
                keep_reading(1s);  // the picking pass and its program build
            }
            if (!reaped) {
                const long hwm = status_kib(pid, "VmHWM");
                if (hwm > 0) run.hwm_mib = hwm / 1024.0;
                x.request_close(window);
            }
            const auto exit_deadline = std::chrono::steady_clock::now() + 30s;
            while (!try_reap() && std::chrono::steady_clock::now() < exit_deadline) {
                if (open) open = reader.poll_once(50, run);
                else std::this_thread::sleep_for(20ms);
            }
            if (!reaped) run.error = "the demo did not exit within 30 s of the close request";
        }
    }
    if (!reaped) {
        kill(pid, SIGKILL);
        wait4(pid, &status, 0, &usage);
        if (run.error.empty()) run.error = "killed";
    } else if (run.error.empty()) {
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            run.ok = true;
        } else if (WIFEXITED(status)) {
            run.error = "exit status " + std::to_string(WEXITSTATUS(status));
        } else {
            run.error = "killed by signal " + std::to_string(WTERMSIG(status));
        }
    }
    // The demo is gone, so the pipe ends once its last records are read.
    for (int tries = 0; open && tries < 50; ++tries) open = reader.poll_once(100, run);
    close(fds[0]);
    run.maxrss_mib = usage.ru_maxrss / 1024.0;  // KiB on Linux
    const bool drew = run.first_draw_ms >= 0 && run.submitted_ms >= 0;
    if (run.ok && (run.loaded_ms < 0 || run.context_ms < 0 || (program.draws && !drew)))
        run.error = "the probe missed a start-up step", run.ok = false;
    return run;
}

const char* const HEADER_FORMAT =
    "%-5s %-13s %7s %7s %7s %7s %7s %7s | %7s %3s %7s %3s %7s %3s %6s %3s %6s %4s | %6s %3s | %6s %6s\n";
const char* const ROW_FORMAT = "%-5s %-13s %7.1f %7.1f %7.1f %7.1f %7.1f %7.1f | %7.1f %3d %7.1f %3d %7.1f %3d %6.1f "
                               "%3d %6.1f %4d | %6.1f %3d | %6.1f %6.1f\n";

void print_row(const char* cache, const std::string& label, const Run& r) {
    std::printf(ROW_FORMAT, cache, label.c_str(), r.loaded_ms, r.context_ms, r.first_draw_ms, r.submitted_ms,
                r.finished_ms, r.presented_ms, r.shader_ms_before, r.shader_calls_before, r.storage_ms,
                r.storage_calls, r.draws_ms, r.draw_calls, r.blits_ms, r.blit_calls, r.configs_ms, r.config_calls,
                r.shader_ms_after, r.shader_calls_after, r.hwm_mib,
                r.maxrss_mib);
}

Run medians(const std::vector<Run>& runs) {
    auto m = [&](double Run::*field) {
        std::vector<double> v;
        for (const Run& r : runs) v.push_back(r.*field);
        return median(v);
    };
    auto mi = [&](int Run::*field) {
        std::vector<double> v;
        for (const Run& r : runs) v.push_back(r.*field);
        return static_cast<int>(median(v) + 0.5);
    };
    Run med;
    med.loaded_ms = m(&Run::loaded_ms);
    med.context_ms = m(&Run::context_ms);
    med.first_draw_ms = m(&Run::first_draw_ms);
    med.submitted_ms = m(&Run::submitted_ms);
    med.finished_ms = m(&Run::finished_ms);
    med.presented_ms = m(&Run::presented_ms);
    med.shader_ms_before = m(&Run::shader_ms_before);
    med.shader_calls_before = mi(&Run::shader_calls_before);
    med.storage_ms = m(&Run::storage_ms);
    med.storage_calls = mi(&Run::storage_calls);
    med.draws_ms = m(&Run::draws_ms);
    med.draw_calls = mi(&Run::draw_calls);
    med.blits_ms = m(&Run::blits_ms);
    med.blit_calls = mi(&Run::blit_calls);
    med.configs_ms = m(&Run::configs_ms);
    med.config_calls = mi(&Run::config_calls);
    med.shader_ms_after = m(&Run::shader_ms_after);
    med.shader_calls_after = mi(&Run::shader_calls_after);
    med.hwm_mib = m(&Run::hwm_mib);
    med.maxrss_mib = m(&Run::maxrss_mib);
    return med;
}

// The demo's time to its first presented frame and its peak resident set as multiples of
// another program's, from the medians of one cache state.
void print_ratios(const char* cache, const char* against, const Run& demo, const Run& other) {
    std::printf("%-5s %-10s %8.1f %8.1f %6.2f | %7.1f %7.1f %6.2f\n", cache, against, demo.presented_ms,
                other.presented_ms, demo.presented_ms / other.presented_ms, demo.maxrss_mib, other.maxrss_mib,
                demo.maxrss_mib / other.maxrss_mib);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    double seconds = 2.0;
    bool with_drag = true;
    bool with_floor = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--no-drag") == 0) with_drag = false;
        else if (std::strcmp(argv[i], "--floor") == 0) with_floor = true;
        // Another build of the demo in place of this tree's, or beside it.
        else if (std::strcmp(argv[i], "--demo") == 0 && i + 1 < argc) DEMO.executable = argv[++i];
        else if (std::strcmp(argv[i], "--before") == 0 && i + 1 < argc) BEFORE.executable = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--runs N] [--seconds S] [--no-drag] [--floor] [--demo PATH] [--before PATH]\n",
                         argv[0]);
            return 2;
        }
    }
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "startup_bench: needs an X display (DISPLAY is not set)\n");
        return 1;
    }
    XClient x;
    if (x.display() == nullptr) {
        std::fprintf(stderr, "startup_bench: cannot open display \"%s\"\n", std::getenv("DISPLAY"));
        return 1;
    }
    // The demo comes last: the closing table compares it with each of the others.
    std::vector<const Program*> programs;
    if (with_floor) programs = {&FLOOR, &FLOOR_FBO};
    if (BEFORE.executable != nullptr) programs.push_back(&BEFORE);
    programs.push_back(&DEMO);
    const bool compared = programs.size() > 1;
    for (const Program* program : programs) {
        if (x.wait_for_window(program->title, 100ms) != 0) {
            std::fprintf(stderr, "startup_bench: a window titled \"%s\" is already open on this display\n",
                         program->title);
            return 1;
        }
    }

    std::printf("executable: %s\n", DEMO.executable);
    if (BEFORE.executable != nullptr) std::printf("before: %s\n", BEFORE.executable);
    if (with_floor) std::printf("floor: %s (floor+fbo: %s)\n", IKDEMO_FLOOR_EXECUTABLE, FLOOR_FBO.argument);
    std::printf("probe: %s\n", IKDEMO_PROBE);
    std::printf("%d runs per cache state%s, alternating; each runs %.1f s after its first frame%s, then is closed\n",
                runs, compared ? " and program" : "", seconds, with_drag ? " plus one left drag" : "");

    // Each program's warm cache is primed by one whole session, drag included, not reported.
    std::vector<std::string> warm_dirs;
    for (const Program* program : programs) {
        warm_dirs.push_back(make_temp_dir());
        const Run prime = run_once(x, *program, warm_dirs.back(), seconds, with_drag);
        if (!prime.ok) {
            std::fprintf(stderr, "startup_bench: priming run of the %s failed: %s\n", program->name,
                         prime.error.c_str());
            for (const std::string& dir : warm_dirs) remove_tree(dir);
            return 1;
        }
        std::printf("warm shader cache of the %s primed: %.1f KiB\n", program->name,
                    tree_bytes(warm_dirs.back()) / 1024.0);
    }
    // fork copies this process; its resident set at exec is a floor of the child's ru_maxrss.
    std::printf("this harness's resident set: %.1f MiB\n\n", status_kib(0, "VmRSS") / 1024.0);

    std::printf("Milliseconds from exec to: loaded = dynamic loading done; context = core context current;\n"
                "draw1 = first draw call; submit = first frame issued (glFinish entered); finish = glFinish\n"
                "returned; present = first glXSwapBuffers returned.\n"
                "Milliseconds inside calls before the first frame (n calls): compile = glCompileShader and\n"
                "glLinkProgram; rbuf = renderbuffer allocations; draws = draw calls; blit = framebuffer copies;\n"
                "fbcfg = glXGetFBConfigAttrib queries.\n"
                "later = compile and link after the first frame (the picking program, built on the first drag).\n"
                "MiB: VmHWM just before closing, ru_maxrss after exit (peak resident set).\n\n");
    std::printf(HEADER_FORMAT, "cache", "run", "loaded", "context", "draw1", "submit", "finish", "present", "compile",
                "n", "rbuf", "n", "draws", "n", "blit", "n", "fbcfg", "n", "later", "n", "VmHWM", "maxRSS");

    // results[program][0 cold, 1 warm]
    std::vector<std::vector<Run>> results[2];
    for (auto& per_cache : results) per_cache.resize(programs.size());
    int failures = 0;
    for (int i = 1; i <= runs; ++i) {
        for (const int cache : {0, 1}) {
            // Which program goes first alternates too, so neither always meets the other's
            // leftovers (freed page cache, a busy X server).
            for (size_t k = 0; k < programs.size(); ++k) {
                const size_t p = (k + static_cast<size_t>(i)) % programs.size();
                const Program& program = *programs[p];
                const std::string dir = cache == 0 ? make_temp_dir() : warm_dirs[p];
                const Run r = run_once(x, program, dir, seconds, with_drag);
                if (cache == 0) remove_tree(dir);
                const char* cache_name = cache == 0 ? "cold" : "warm";
                const std::string label =
                    compared ? std::string(program.name) + " " + std::to_string(i) : std::to_string(i);
                if (!r.ok) {
                    std::printf("%-5s %-13s failed: %s\n", cache_name, label.c_str(), r.error.c_str());
                    ++failures;
                    continue;
                }
                print_row(cache_name, label, r);
                std::fflush(stdout);
                results[cache][p].push_back(r);
            }
        }
    }
    for (const std::string& dir : warm_dirs) remove_tree(dir);
    std::printf("\n");
    std::vector<Run> median_of[2];
    for (auto& per_program : median_of) per_program.resize(programs.size());
    for (const int cache : {0, 1}) {
        for (size_t p = 0; p < programs.size(); ++p) {
            if (results[cache][p].empty()) continue;
            median_of[cache][p] = medians(results[cache][p]);
            const std::string label = compared ? std::string(programs[p]->name) + " med" : std::string("median");
            print_row(cache == 0 ? "cold" : "warm", label, median_of[cache][p]);
        }
    }
    if (compared) {
        std::printf("\nThe demo against each other program (the floor, the floor with the demo's framebuffer,\n"
                    "an earlier build), medians: milliseconds from exec to the first presented frame, peak\n"
                    "resident set (ru_maxrss) in MiB, and the demo's figure as a multiple of the other's.\n\n");
        std::printf("%-5s %-10s %8s %8s %6s | %7s %7s %6s\n", "cache", "against", "demo", "other", "ratio",
                    "demo", "other", "ratio");
        const size_t demo = programs.size() - 1;
        for (const int cache : {0, 1})
            for (size_t p = 0; p < demo; ++p)
                if (!results[cache][p].empty() && !results[cache][demo].empty())
                    print_ratios(cache == 0 ? "cold" : "warm", programs[p]->name, median_of[cache][demo],
                                 median_of[cache][p]);
    }
    return failures == 0 ? 0 : 1;
}
