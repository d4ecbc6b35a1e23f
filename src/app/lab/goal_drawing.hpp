#pragma once

#include <memory>

#include "app/lab/goal_rings.hpp"

namespace Orvel::Objects {
class ObjectRaw;
}
namespace Orvel::Shading {
class ShaderProgram;
}

namespace App::Lab {

// Draws pose goals as frames: three axes (X red, Y green, Z blue) of the handle's radius, and
// on the selected goal a ring about each axis in the axis's colour, the ring under the pointer
// or being turned in yellow. Each goal is one or two draws of line meshes built once, placed by
// the model matrix. Drawn over the scene, so a robot never hides a ring the user can grab.
class GoalDrawing {
public:
    GoalDrawing();
    ~GoalDrawing();
    GoalDrawing(const GoalDrawing&) = delete;
    GoalDrawing& operator=(const GoalDrawing&) = delete;

    // With `program`'s projection and view already set; `active_ring` -1 for none.
    void draw(Orvel::Shading::ShaderProgram& program, const GoalHandle& handle, bool selected, int active_ring) const;

private:
    std::unique_ptr<Orvel::Objects::ObjectRaw> frame_;    // the three axes and rings
    std::unique_ptr<Orvel::Objects::ObjectRaw> axes_;     // the axes alone, dimmed
    std::unique_ptr<Orvel::Objects::ObjectRaw> active_[3];  // each ring in yellow
};

}  // namespace App::Lab
