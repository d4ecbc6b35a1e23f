#include "graphics/framebuffers/formats.hpp"

#include <algorithm>

#include "base/check.hpp"

namespace Orvel::FBO {

GLenum color_format(int precision) {
    switch (precision) {
        case 8:
            return GL_RGBA8;
        case 16:
            return GL_RGBA16F;
        case 32:
            return GL_RGBA32F;
        default:
            check(false, "Unrecognized color precision %d requested!", precision);
            return static_cast<GLenum>(-1);
    }
}

GLenum depth_format(int precision) {
    switch (precision) {
        case 16:
            return GL_DEPTH_COMPONENT16;
        case 24:
            return GL_DEPTH_COMPONENT24;
        case 32:
#ifdef __EMSCRIPTEN__
            // WebGL 2's only 32-bit depth is floating-point.
            return GL_DEPTH_COMPONENT32F;
#else
            return GL_DEPTH_COMPONENT32;
#endif
        default:
            check(false, "Unrecognized depth precision %d requested!", precision);
            return static_cast<GLenum>(-1);
    }
}

int clamp_samples(int requested, int max_samples) { return std::max(0, std::min(requested, max_samples)); }

int supported_samples(int requested) {
    GLint max_samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
    return clamp_samples(requested, max_samples);
}

}  // namespace Orvel::FBO
