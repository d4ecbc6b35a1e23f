#pragma once

#include <GL/glew.h>

namespace Orvel::FBO {

// Internal format of a colour renderbuffer of 8, 16 or 32 bits per channel (RGBA8, RGBA16F,
// RGBA32F); another precision is reported and gives -1, which GL then rejects.
GLenum color_format(int precision);
// Internal format of a depth renderbuffer of 16, 24 or 32 bits; likewise -1 for others.
GLenum depth_format(int precision);

// The sample count that renderbuffer storage can take: drivers cap it at GL_MAX_SAMPLES
// (4 on llvmpipe) and fail the storage beyond, leaving the framebuffer incomplete.
int clamp_samples(int requested, int max_samples);
// clamp_samples against the current context's GL_MAX_SAMPLES.
int supported_samples(int requested);

}  // namespace Orvel::FBO
