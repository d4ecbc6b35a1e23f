#include "app/web/web_frame.hpp"

#include "app/lab/ghost_drawing.hpp"
#include "app/lab/ghost_tints.hpp"

namespace App::Web {

void WebFrame::handle_event(Sarn::Input::Events::EventKeyDown& event) {
    if (event.key == KEY_ESCAPE) return;
    if (event.key == KEY_S) {
        lab_.single_step();
        return;
    }
    MyFrame::handle_event(event);
}

void WebFrame::draw() {
    frame_camera();
    MyFrame::draw();
}

Vec3f WebFrame::locate_pick(const PickSquare& square, const Mat4x4f& mat_P, const Mat4x4f& mat_V, int px, int py) {
    return cast_pick(square, mat_P, mat_V, px, py);
}

void WebFrame::draw_scene_extras() {
    for (const Lab::Run& ghost : lab_.ghosts())
        Lab::draw_ghost(ghost.system(), Lab::ghost_tint(ghost.method), Lab::GHOST_ALPHA);
}

}  // namespace App::Web
