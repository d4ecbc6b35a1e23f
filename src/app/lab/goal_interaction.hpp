#pragma once

#include <optional>

#include "app/lab/goal_drawing.hpp"
#include "app/lab/goal_rings.hpp"

namespace Orvel::Shading {
class ShaderProgram;
}

namespace App::Lab {

class Lab;

// What the pointer and keys do to a robot's goals beyond the ground and Shift-plane drags:
// a press on a ring of the selected pose goal turns it about that ring's axis while the button
// is held; a press on another goal selects it; Tab selects the next goal; R puts the selected
// goal's orientation back to its effector's. The frame hands it the pointer first and gives a
// press it did not take to the position drag.
class GoalInteraction {
public:
    // The view the last frame drew with, for the next presses, moves and drawing.
    void set_view(const ScreenView& view) { view_ = view; }

    // A left press at `pointer` (window pixels): true when it took the press (a ring or
    // another goal), so the position drag must not.
    bool press(Lab& lab, const Eigen::Vector2d& pointer);
    // The pointer moved; turns the goal while a ring is held, else finds the ring under it.
    void move(Lab& lab, const Eigen::Vector2d& pointer);
    void release() { drag_.reset(); }
    bool turning() const { return drag_.has_value(); }

    // Tab and R; true when the key was one of them and a robot is shown.
    bool key(Lab& lab, int key);

    // The handle of goal `tip` as drawn and hit-tested.
    GoalHandle handle(const Lab& lab, int tip) const;
    // Every pose goal's frame, the selected one with its rings (the active ring highlighted),
    // with `program`'s projection and view already set.
    void draw(Orvel::Shading::ShaderProgram& program, const Lab& lab);

    // The ring under the pointer, or the one being turned; -1 for none.
    int active_ring() const { return drag_ ? drag_->axis() : hovered_; }

private:
    ScreenView view_;
    std::optional<RingDrag> drag_;
    int drag_tip_ = -1;
    int hovered_ = -1;
    std::optional<GoalDrawing> drawing_;
};

// A goal is picked within this many pixels of its centre on screen.
constexpr double GOAL_PICK_PIXELS = 12.0;

}  // namespace App::Lab
