#include "math/row_operations.hpp"

namespace {
bool is_row(int r) { return r >= 0 && r <= 3; }
}  // namespace

void scale_row(AugmentedMatrix& a, int r, float x) {
    check(is_row(r), "Matrix row index %d out of bounds in scale!", r);
    if (!is_row(r)) return;
    for (int c = 0; c < 8; ++c) a(r, c) *= x;
}

void scale_add_row(AugmentedMatrix& a, int d, int s, float x) {
    check(is_row(s), "Matrix source row index %d out of bounds in scale-add!", s);
    check(is_row(d), "Matrix destination row index %d out of bounds in scale-add!", d);
    if (!is_row(s) || !is_row(d)) return;
    for (int c = 0; c < 8; ++c) a(d, c) += x * a(s, c);
}

void swap_rows(AugmentedMatrix& a, int i, int k) {
    check(is_row(i), "Matrix row index %d out of bounds in swap!", i);
    check(is_row(k), "Matrix row index %d out of bounds in swap!", k);
    if (!is_row(i) || !is_row(k)) return;
    for (int c = 0; c < 8; ++c) {
        const float held = a(i, c);
        a(i, c) = a(k, c);
        a(k, c) = held;
    }
}
