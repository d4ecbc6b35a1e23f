#include "app/lab/panel.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/app_state.hpp"
#include "app/lab/ghost_tints.hpp"
#include "app/lab/lab.hpp"
#include "kinematics/effector.hpp"
#include "scene/scene.hpp"

namespace App::Lab {

namespace {

constexpr float PANEL_X = 10.0f;
constexpr float PANEL_Y = 10.0f;
constexpr float PANEL_WIDTH = 330.0f;
constexpr float PLOT_HEIGHT = 70.0f;
const ImVec4 ERROR_COLOUR(1.0f, 0.4f, 0.4f, 1.0f);

// The keys and pointer actions of the window, one line each.
constexpr const char* KEY_LINES[] = {
    "Left drag: move the goal on the ground",
    "Shift + left drag: move the goal up and down",
    "Right drag: orbit the camera",
    "Wheel: zoom",
    "S: one solver step",
    "H or F1: show or hide this panel",
    "Escape: quit",
};

ImVec4 tint_colour(const std::string& method) {
    const Vec3f tint = ghost_tint(method);
    return ImVec4(tint[0], tint[1], tint[2], 1.0f);
}

}  // namespace

void Panel::remember(const std::string& key) {
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    items_[key] = ItemRect{min.x, min.y, max.x, max.y};
}

const ItemRect* Panel::item(const std::string& key) const {
    const auto found = items_.find(key);
    return found == items_.end() ? nullptr : &found->second;
}

void Panel::draw(Lab& lab, const LoopFigures& figures) {
    items_.clear();
    ImGui::SetNextWindowPos(ImVec2(PANEL_X, PANEL_Y), ImGuiCond_FirstUseEver);
    // As tall as its contents and no taller: every pixel of the panel is blended over the
    // scene each frame, which the software renderer pays for. Within the window it scrolls.
    const float height = ImGui::GetIO().DisplaySize.y - 2.0f * PANEL_Y;
    ImGui::SetNextWindowSizeConstraints(ImVec2(PANEL_WIDTH, 0.0f), ImVec2(PANEL_WIDTH, height > 100.0f ? height : 100.0f));
    if (ImGui::Begin("Inverse kinematics lab", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        draw_scene(lab);
        draw_solver(lab);
        draw_readouts(lab, figures);
        draw_compare(lab);
        draw_keys();
    }
    const ImVec2 position = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    items_["window"] = ItemRect{position.x, position.y, position.x + size.x, position.y + size.y};
    ImGui::End();
}

void Panel::draw_scene(Lab& lab) {
    if (!ImGui::CollapsingHeader("Scene", ImGuiTreeNodeFlags_DefaultOpen)) return;
    ImGui::Text("Shown: %s", lab.scene_source().c_str());
    std::string chosen;
    for (const std::string& name : Scenes::bundled_scene_names()) {
        if (ImGui::Button(name.c_str())) chosen = name;
        remember("scene:" + name);
        ImGui::SameLine();
    }
    ImGui::NewLine();
    ImGui::SetNextItemWidth(-60.0f);
    const bool entered = ImGui::InputTextWithHint("##path", "scene file", &scene_path_,
                                                  ImGuiInputTextFlags_EnterReturnsTrue);
    remember("scene_path");
    ImGui::SameLine();
    if ((ImGui::Button("Open") || entered) && !scene_path_.empty()) chosen = scene_path_;
    if (!chosen.empty()) scene_error_ = lab.open_scene(chosen);
    if (!scene_error_.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, ERROR_COLOUR);
        ImGui::TextWrapped("%s", scene_error_.c_str());
        ImGui::PopStyleColor();
        remember("scene_error");
    }
    // With several effectors the drag moves the chosen one's goal.
    const auto& effectors = lab.primary().effectors();
    if (effectors.size() > 1) {
        ImGui::Text("Drag:");
        for (size_t i = 0; i < effectors.size(); ++i) {
            ImGui::SameLine();
            char label[32];
            std::snprintf(label, sizeof label, "effector %zu", i + 1);
            if (ImGui::RadioButton(label, App::effector == effectors[i])) App::effector = effectors[i];
        }
    }
}

void Panel::draw_solver(Lab& lab) {
    if (!ImGui::CollapsingHeader("Solver", ImGuiTreeNodeFlags_DefaultOpen)) return;
    for (const std::string& name : Brakel::Solvers::solver_names()) {
        if (ImGui::RadioButton(name.c_str(), lab.method() == name) && lab.method() != name) lab.select_method(name);
        remember("solver:" + name);
        ImGui::SameLine();
    }
    ImGui::NewLine();
    if (lab.classic()) {
        ImGui::TextDisabled("classic: rotated axes, %d iterations", lab.iterations());
    } else {
        Brakel::Solvers::SolverBase& solver = lab.solver();
        for (const Brakel::Solvers::Parameter& parameter : solver.parameters()) {
            float value = parameter.value;
            if (ImGui::SliderFloat(parameter.name.c_str(), &value, parameter.min, parameter.max, "%.4g",
                                   ImGuiSliderFlags_Logarithmic))
                solver.set_parameter(parameter.name, value);
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", parameter.description.c_str());
        }
    }
    if (lab.method() != "ccd") {
        using Brakel::Solvers::Axes;
        const Axes axes = lab.classic() ? Axes::Rotated : lab.solver().axes;
        ImGui::Text("Axes:");
        ImGui::SameLine();
        if (ImGui::RadioButton("rotated", axes == Axes::Rotated) && axes != Axes::Rotated) lab.solver().axes = Axes::Rotated;
        ImGui::SameLine();
        if (ImGui::RadioButton("exact", axes == Axes::Exact) && axes != Axes::Exact) lab.solver().axes = Axes::Exact;
    }
    int iterations = lab.iterations();
    if (ImGui::SliderInt("iterations", &iterations, 1, 100)) lab.set_iterations(iterations);
    if (ImGui::Button("Step")) lab.single_step();
    ImGui::SameLine();
    ImGui::Checkbox("Pause", &lab.paused);
    ImGui::SameLine();
    if (ImGui::Button("Reset pose")) lab.reset_pose();
}

void Panel::draw_readouts(const Lab& lab, const LoopFigures& figures) {
    if (!ImGui::CollapsingHeader("Readouts", ImGuiTreeNodeFlags_DefaultOpen)) return;
    const Run& run = lab.primary();
    for (size_t i = 0; i < run.errors.size(); ++i) ImGui::Text("effector %zu to goal: %.5f", i + 1, run.errors[i]);
    ImGui::Text("iterations this frame: %d", run.iterations);
    ImGui::Text("solver time this frame: %.3f ms", run.solve_ms);
    if (lab.compare()) {
        double all = run.solve_ms;
        for (const Run& ghost : lab.ghosts()) all += ghost.solve_ms;
        ImGui::Text("all methods this frame: %.3f ms", all);
    }
    ImGui::Text("frame time: %.1f ms, %.1f fps", figures.frame_ms, figures.fps);
    const std::vector<float> history = lab.error_history();
    const float highest = *std::max_element(history.begin(), history.end());
    char overlay[48];
    std::snprintf(overlay, sizeof overlay, "error, max %.3g", highest);
    ImGui::PlotLines("##error", history.data(), static_cast<int>(history.size()), 0, overlay, 0.0f,
                     highest > 0.0f ? highest : 1.0f, ImVec2(-1.0f, PLOT_HEIGHT));
}

void Panel::draw_compare(Lab& lab) {
    if (!ImGui::CollapsingHeader("Compare", ImGuiTreeNodeFlags_DefaultOpen)) return;
    bool compare = lab.compare();
    if (ImGui::Checkbox("compare methods", &compare)) lab.set_compare(compare);
    remember("compare");
    if (!lab.compare()) return;
    for (const std::string& name : Brakel::Solvers::solver_names()) {
        const bool shown = name == lab.method();
        ImGui::ColorButton(("##tint" + name).c_str(), shown ? ImVec4(0.0f, 1.0f, 1.0f, 1.0f) : tint_colour(name),
                           ImGuiColorEditFlags_NoTooltip, ImVec2(14.0f, 14.0f));
        ImGui::SameLine();
        bool on = shown || lab.compared(name);
        if (shown) ImGui::BeginDisabled();
        if (ImGui::Checkbox(name.c_str(), &on)) lab.set_compared(name, on);
        if (shown) ImGui::EndDisabled();
        remember("compared:" + name);
        ImGui::SameLine(150.0f);
        float error = -1.0f;
        if (shown) error = lab.primary().worst_error();
        for (const Run& ghost : lab.ghosts())
            if (ghost.method == name) error = ghost.worst_error();
        if (error >= 0.0f) {
            ImGui::Text("%.5f%s", error, shown ? " (shown)" : "");
        } else {
            ImGui::TextDisabled("off");
        }
    }
}

void Panel::draw_keys() {
    if (!ImGui::CollapsingHeader("Keys and mouse")) return;
    for (const char* line : KEY_LINES) ImGui::BulletText("%s", line);
}

}  // namespace App::Lab
