#include "math/matrix.hpp"

#include <cstdio>
#include <cstdlib>

void stop_on_bad_matrix_index(const char* format, int index) {
    check(false, format, index);
    std::fprintf(stderr, format, index);
    std::fputc('\n', stderr);
    std::abort();
}
