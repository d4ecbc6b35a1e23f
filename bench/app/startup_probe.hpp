#pragma once
// What first_frame_probe writes to startup_bench's pipe.
#include <time.h>

#include <cstdint>

namespace StartupProbe {

// Names the pipe's write end in the demo's environment.
constexpr const char* FD_VARIABLE = "IKDEMO_PROBE_FD";

enum class Kind : std::int32_t {
    Exec,
    Loaded,
    Context,
    FirstDraw,
    Submitted,
    Finished,
    Presented,
    Shader,   // one compile or link call
    Draws,    // the draw calls before the first swap, together
    Storage,  // the renderbuffer allocations before the first swap, together
    Blits,    // the framebuffer copies before the first swap, together
    Configs,  // the framebuffer-configuration attribute queries before the first swap, together
};

struct Record {
    std::int32_t kind;
    std::int32_t count;        // calls summed in duration_ns
    std::int64_t at_ns;        // CLOCK_MONOTONIC
    std::int64_t duration_ns;
};

inline std::int64_t now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace StartupProbe
