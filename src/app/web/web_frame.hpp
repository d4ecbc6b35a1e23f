#pragma once

#include <vector>

#include "app/lab/robot_lab_frame.hpp"

namespace App::Web {

// The demonstration's window in the browser: MyFrame with the lab behind the page's HTML
// panel. Until the panel changes something it draws and solves as the plain demo does; in
// compare mode the other methods' chains are drawn as tinted ghosts. A robot is drawn and
// dragged as in the desktop's window (RobotLabFrame). A page cannot be quit,
// so Escape does nothing; S steps the lab's method. Picking finds the point under the pointer
// on the picking square by casting a ray, where the desktop draws the square and reads its
// depth back: in a browser that read waits for the GPU process every frame of a drag.
class WebFrame : public Lab::RobotLabFrame {
public:
    using MyFrame::handle_event;
    void handle_event(Sarn::Input::Events::EventKeyDown& event) override;
    // Frames the camera on a newly shown robot, then draws as MyFrame does.
    void draw() override;

protected:
    void draw_scene_extras() override;
    Vec3f locate_pick(const PickSquare& square, const Mat4x4f& mat_P, const Mat4x4f& mat_V, int px, int py) override;
};

// The page's frame loop: milliseconds between the starts of the last frames, oldest first,
// at most FRAME_TIMES of them.
constexpr int FRAME_TIMES = 600;
const std::vector<double>& frame_times();
// Frames drawn since the page started.
long frames_drawn();
// When the first frame was drawn, in milliseconds since the page's navigation started
// (performance.now()); -1 before.
double first_frame_ms();

// The one window, once the loop has started; null before.
WebFrame* web_frame();

}  // namespace App::Web
