#pragma once

#include <cstdint>
#include <string>

struct _cl_platform_id;

namespace Sarn {

// The OpenCL platforms found by the probe, owned by the library; null until it has run and
// while none was found.
extern _cl_platform_id** opencl_platforms;
extern std::uint32_t opencl_platform_count;

// Counts the installed OpenCL platforms and keeps their identifiers. No loader, no platform
// list (status -1001) or a failed count all leave 0 platforms and allocate nothing.
void probe_opencl_platforms();

// Releases the identifiers when the probe found any.
void free_opencl_platforms();

// "<code>:<name>" for the OpenCL 1.1 status codes, "<code>:Unknown" for every other code.
std::string opencl_error_name(std::int32_t code);

}  // namespace Sarn
