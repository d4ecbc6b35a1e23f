#include "app/heap_tuning.hpp"

#include <malloc.h>

namespace {

// Freed memory at the top of the heap is kept up to this size instead of being trimmed.
constexpr int TRIM_THRESHOLD_BYTES = 256 * 1024 * 1024;

// Blocks below this size come from the heap rather than from a private mapping each, so the
// driver's larger per-frame buffers are reused too. 32 MiB is glibc's own upper limit for its
// dynamic threshold on 64-bit systems.
constexpr int MMAP_THRESHOLD_BYTES = 32 * 1024 * 1024;

}  // namespace

void keep_freed_heap_memory() {
    // Setting either value also switches off glibc's dynamic adjustment of both.
    mallopt(M_MMAP_THRESHOLD, MMAP_THRESHOLD_BYTES);
    mallopt(M_TRIM_THRESHOLD, TRIM_THRESHOLD_BYTES);
}
