#pragma once

// The graphics layer: shader stages and programs, meshes and immediate mode, framebuffer
// objects, projections and picking, materials, and the library's start-up.
#include "graphics/framebuffers/attachment_renderbuffer_depth.hpp"
#include "graphics/framebuffers/attachment_renderbuffer_rgba.hpp"
#include "graphics/framebuffers/binding.hpp"
#include "graphics/framebuffers/binding_state.hpp"
#include "graphics/framebuffers/copy.hpp"
#include "graphics/framebuffers/fbo_2d.hpp"
#include "graphics/materials/material_2d.hpp"
#include "graphics/objects/immediate.hpp"
#include "graphics/objects/object_raw.hpp"
#include "graphics/objects/primitive_mode.hpp"
#include "graphics/orvel.hpp"
#include "graphics/projection/picking.hpp"
#include "graphics/projection/projection_3d.hpp"
#include "graphics/projection/view_rect.hpp"
#include "graphics/shading/builtin_programs.hpp"
#include "graphics/shading/shader_fragment.hpp"
#include "graphics/shading/shader_program.hpp"
#include "graphics/shading/shader_vertex.hpp"
