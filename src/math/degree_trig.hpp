#pragma once

// Cosine and sine of an angle in degrees from IEEE double arithmetic alone, with no call into
// the C library's trigonometry. glibc's cosf and sinf and those of Emscripten's musl each stay
// within an ulp but round differently now and then, so a chain turned through them stands a
// bit apart in the desktop and the browser builds and an iterated solve drifts from there.
// These give the same bits in every build: the angle is reduced to [-45, 45] degrees exactly
// (fmod is exact by definition), then two Taylor polynomials are evaluated in a fixed order.
// The doubles are within a few of their ulps of the true values, so the floats are the
// correctly rounded ones unless the true value lies that close to a tie between two floats.

struct CosSin {
    double cos;
    double sin;
};

// NaN for both when the angle is not finite.
CosSin cos_sin_degrees(double degrees);

struct CosSinF {
    float cos;
    float sin;
};

// The same rounded to float.
CosSinF cos_sin_degrees_f(float degrees);
