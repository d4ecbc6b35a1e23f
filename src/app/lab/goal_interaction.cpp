#include "app/lab/goal_interaction.hpp"

#include "app/lab/lab.hpp"
#include "app/virtual_keys.hpp"

namespace App::Lab {

namespace {

bool has_orientation(const Brakel::Goal& goal) { return goal.kind != Brakel::GoalKind::Position; }

}  // namespace

GoalHandle GoalInteraction::handle(const Lab& lab, int tip) const {
    const Brakel::Goal& goal = lab.goals().at(tip);
    GoalHandle out;
    out.centre = goal.position;
    out.axes = goal.orientation.toRotationMatrix();
    out.radius = handle_radius(goal.position, view_.eye);
    return out;
}

bool GoalInteraction::press(Lab& lab, const Eigen::Vector2d& pointer) {
    drag_.reset();
    if (lab.robot() == nullptr || lab.goals().empty()) return false;
    const int selected = lab.selected_goal();
    const Brakel::Goal& goal = lab.goals().at(selected);
    if (has_orientation(goal)) {
        const GoalHandle h = handle(lab, selected);
        const int ring = ring_under_pointer(h, view_, pointer, RING_HIT_PIXELS);
        if (ring >= 0) {
            drag_.emplace(h, ring, goal.orientation, view_, pointer);
            drag_tip_ = selected;
            return true;
        }
    }
    // Another goal's centre under the pointer selects that goal; the press is then spent.
    int nearest = -1;
    double nearest_distance = GOAL_PICK_PIXELS;
    for (int tip = 0; tip < static_cast<int>(lab.goals().size()); ++tip) {
        Eigen::Vector2d at;
        if (!view_.project(lab.goals()[tip].position, at)) continue;
        const double d = (at - pointer).norm();
        if (d <= nearest_distance) {
            nearest = tip;
            nearest_distance = d;
        }
    }
    if (nearest < 0 || nearest == selected) return false;
    lab.select_goal(nearest);
    return true;
}

void GoalInteraction::move(Lab& lab, const Eigen::Vector2d& pointer) {
    if (drag_) {
        if (lab.robot() == nullptr || drag_tip_ >= static_cast<int>(lab.goals().size())) {
            drag_.reset();
            return;
        }
        lab.goal(drag_tip_).orientation = drag_->move(pointer);
        return;
    }
    hovered_ = -1;
    if (lab.robot() == nullptr || lab.goals().empty()) return;
    const int selected = lab.selected_goal();
    if (has_orientation(lab.goals().at(selected)))
        hovered_ = ring_under_pointer(handle(lab, selected), view_, pointer, RING_HIT_PIXELS);
}

bool GoalInteraction::key(Lab& lab, int key) {
    if (lab.robot() == nullptr || lab.goals().empty() || turning()) return false;
    if (key == KEY_TAB) {
        lab.select_goal((lab.selected_goal() + 1) % static_cast<int>(lab.goals().size()));
        return true;
    }
    if (key == KEY_R) {
        const int tip = lab.selected_goal();
        lab.goal(tip).orientation = Eigen::Quaterniond(lab.effector_frame(lab.primary(), tip).rotation());
        return true;
    }
    return false;
}

void GoalInteraction::draw(Orvel::Shading::ShaderProgram& program, const Lab& lab) {
    if (lab.robot() == nullptr) return;
    if (!drawing_) drawing_.emplace();
    for (int tip = 0; tip < static_cast<int>(lab.goals().size()); ++tip) {
        if (!has_orientation(lab.goals()[tip])) continue;
        const bool selected = tip == lab.selected_goal();
        drawing_->draw(program, handle(lab, tip), selected, selected ? active_ring() : -1);
    }
}

}  // namespace App::Lab
