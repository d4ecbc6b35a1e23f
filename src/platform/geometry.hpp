#pragma once

#include <cstdint>

namespace Sarn {

// A pixel position: window origins in screen coordinates, mouse positions and deltas in
// client coordinates (origin at the top-left), scroll amounts.
struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// A pixel size, width by height.
struct Extent {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

inline bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const Point& a, const Point& b) { return !(a == b); }
inline bool operator==(const Extent& a, const Extent& b) { return a.width == b.width && a.height == b.height; }
inline bool operator!=(const Extent& a, const Extent& b) { return !(a == b); }

}  // namespace Sarn
