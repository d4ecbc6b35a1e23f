#include "app/lab/ghost_tints.hpp"

namespace App::Lab {

Vec3f ghost_tint(const std::string& method) {
    if (method == "pinv") return Vec3f(1.0f, 0.45f, 0.7f);       // pink
    if (method == "transpose") return Vec3f(0.65f, 0.4f, 1.0f);  // violet
    if (method == "dls") return Vec3f(0.3f, 0.65f, 1.0f);        // sky blue
    if (method == "sdls") return Vec3f(0.6f, 1.0f, 0.3f);        // lime
    if (method == "ccd") return Vec3f(1.0f, 0.8f, 0.25f);        // amber
    return Vec3f(0.8f, 0.8f, 0.8f);
}

}  // namespace App::Lab
