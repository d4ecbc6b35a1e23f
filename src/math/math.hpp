#pragma once

// The math core: fixed-size matrices and vectors, scalar helpers, the 4x4 inverse and the
// transform builders.
#include "math/block.hpp"
#include "math/inverse.hpp"
#include "math/matrix.hpp"
#include "math/scalar.hpp"
#include "math/transform.hpp"
#include "math/vector.hpp"
