#pragma once

#include "math/matrix.hpp"

// Inverse of a 4x4 matrix by Gauss-Jordan elimination with partial pivoting. A singular input
// is not reported: the result is whatever the reduction leaves, so callers that may pass one
// must judge the result themselves.
Mat4x4f inverse(const Mat4x4f& m);
