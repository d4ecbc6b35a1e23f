#pragma once

#include <cmath>

// An independent model of what the demo's camera shows: a pinhole camera orbiting a point
// with a 45 degree vertical field of view, built from its basis vectors rather than from the
// graphics layer's matrices, so tests can tell where a world point must appear and which world
// point lies under a pixel.
struct V3 {
    double x, y, z;
};

inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(double s, V3 a) { return {s * a.x, s * a.y, s * a.z}; }
inline double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline V3 unit(V3 a) { return (1.0 / std::sqrt(dot(a, a))) * a; }

struct OrbitCameraModel {
    // Orbiting `target` (the origin unless given), looking at it.
    OrbitCameraModel(double azimuth_deg, double elevation_deg, double distance, int width, int height,
                     V3 target = {0, 0, 0})
        : width(width), height(height) {
        const double a = azimuth_deg * M_PI / 180.0;
        const double e = elevation_deg * M_PI / 180.0;
        eye = target + V3{distance * std::cos(a) * std::cos(e), distance * std::sin(e), distance * std::sin(a) * std::cos(e)};
        forward = unit(target - eye);
        right = unit(cross(forward, V3{0, 1, 0}));
        up = cross(right, forward);
        tan_half = std::tan(22.5 * M_PI / 180.0);
        aspect = static_cast<double>(width) / height;
    }

    // Window position (origin bottom-left, in pixels) where `p` appears.
    void project(V3 p, double& wx, double& wy) const {
        const V3 d = p - eye;
        const double depth = dot(d, forward);
        const double nx = dot(d, right) / (depth * tan_half * aspect);
        const double ny = dot(d, up) / (depth * tan_half);
        wx = (nx + 1.0) * 0.5 * width;
        wy = (ny + 1.0) * 0.5 * height;
    }

    // The direction of the ray from the eye through window position (wx, wy).
    V3 ray(double wx, double wy) const {
        const double nx = 2.0 * wx / width - 1.0;
        const double ny = 2.0 * wy / height - 1.0;
        return unit(forward + (nx * tan_half * aspect) * right + (ny * tan_half) * up);
    }

    // Where that ray meets the plane through `point` with normal `normal`.
    V3 hit(double wx, double wy, V3 point, V3 normal) const {
        const V3 r = ray(wx, wy);
        const double t = dot(point - eye, normal) / dot(r, normal);
        return eye + t * r;
    }

    int width, height;
    V3 eye, forward, right, up;
    double tan_half, aspect;
};
