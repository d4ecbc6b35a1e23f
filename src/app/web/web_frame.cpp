#include "app/web/web_frame.hpp"

#include "app/lab/ghost_drawing.hpp"
#include "app/lab/ghost_tints.hpp"
#include "graphics/projection/picking.hpp"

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
    Vec3f corners[4];
    for (int i = 0; i < 4; ++i) {
        const Vec4f c = square.model * square.corners[i];
        corners[i] = Vec3f(c[0], c[1], c[2]);
    }
    // The pixel's centre, where the desktop samples the depth.
    return Orvel::Matrices::cast_onto_quad(mat_P * mat_V, corners, static_cast<float>(px) + 0.5f,
                                           static_cast<float>(py) + 0.5f);
}

void WebFrame::draw_scene_extras() {
    for (const Lab::Run& ghost : lab_.ghosts())
        Lab::draw_ghost(ghost.system(), Lab::ghost_tint(ghost.method), Lab::GHOST_ALPHA);
}

}  // namespace App::Web
