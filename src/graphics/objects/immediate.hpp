#pragma once

#include <vector>

#include "graphics/objects/vertex.hpp"
#include "math/math.hpp"

namespace Orvel::Objects {

class FaceBatch;

// Immediate-mode drawing: begin a run of faces, send vertices one at a time, end the run.
// Each face is taken for the current shader program as soon as its last vertex arrives;
// strips are taken face by face, carrying the shared vertices over to the next face. The
// faces taken are drawn together, in order and as separate faces, in one draw: when the run
// ends, or earlier when the program changes or one of its uniforms is set (use, set_uniform_*,
// the matrix setters), so a face is drawn with the program and uniforms of the moment it was
// finished. GL state set inside a run (blending, depth mask, line width) would reach faces
// finished before it: set it between runs.

// Opens a run of faces of 1 to 4 vertices (strips need 2 to 4). An invalid face type is
// reported and leaves no run open, so its vertices are refused rather than stored.
void begin(int vertices_per_face, bool stripped);

// Sets the colour given to every following vertex, inside or outside a run.
void color(float r, float g, float b, float a);
void color(const Vec3f& rgb);

// Sets a transform that every following vertex's colour passes through as it is stored:
// each component becomes colour * scale + offset. The identity (scale 1, offset 0) stores
// colours unchanged and is the start state; another transform draws the same geometry tinted
// or translucent, as the lab's ghost chains are.
void set_color_transform(const Vec4f& scale, const Vec4f& offset);
void reset_color_transform();

// Adds a vertex to the open run; outside a run it is reported and ignored.
void vertex(float x, float y, float z, float w);
void vertex(const Vec3f& position);

// Closes the run, drawing its pending faces; an unfinished face and carried-over strip
// vertices are dropped.
void end();

// Draws the faces taken and not yet drawn, with the current program. ShaderProgram calls it
// before it changes the program or a uniform.
void flush_faces();

// From now on finished faces go into `batch` (placed with the current program's model
// matrix) instead of being drawn one by one, until record_faces(nullptr); see FaceBatch.
void record_faces(FaceBatch* batch);

// The library-wide drawing state, readable for inspection.
struct ImmediateState {
    int vertices_per_face = -1;  // -1 while no run is open
    int vertices_in_face = 0;
    bool stripped = false;
    Vertex face[4];
    Vec3f normal{0.0f, 0.0f, 1.0f};
    Vec4f texcoord{0.0f, 0.0f, 0.0f, 1.0f};
    Vec4f tangent{0.0f, 0.0f, 0.0f, 0.0f};
    Vec4f color{1.0f, 1.0f, 1.0f, 1.0f};
    bool color_transformed = false;  // false while the colour transform is the identity
    FaceBatch* recording = nullptr;  // where finished faces go instead of drawing; null: drawn
    // Finished faces waiting for their draw (quads already split into two triangles), and
    // their vertices per face.
    std::vector<Vertex> pending;
    int pending_per_face = 0;
    Vec4f color_scale{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4f color_offset{0.0f, 0.0f, 0.0f, 0.0f};
};
const ImmediateState& get_immediate_state();

}  // namespace Orvel::Objects
