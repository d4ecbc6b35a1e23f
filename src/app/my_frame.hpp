#pragma once

#include "app/virtual_keys.hpp"
#include "math/math.hpp"
#include "platform/frame_base.hpp"

namespace Sarn {
class Context;
}
namespace Orvel {
namespace Shading {
class ShaderProgram;
}
namespace Objects {
class ObjectRaw;
}
namespace FBO {
class FBO2D;
}
}  // namespace Orvel

namespace App {

// The program's one OpenGL context, created and deleted by main; the frame builds its shaders
// from it.
extern Sarn::Context* context;
// Plain colour: grid, body lines, gauges, goal marker. Deleted by the frame's destructor.
extern Orvel::Shading::ShaderProgram* program_basic;
// Round point sprites that shrink with distance: joints, body centres, effector, goal.
// Deleted by the frame's destructor.
extern Orvel::Shading::ShaderProgram* program_points;

// The demonstration's window. It quits on close or Escape, runs an extra solver step on S,
// orbits (right drag) and zooms (wheel) the camera, and every frame draws the chain, the grid
// and the goal marker into a multisampled framebuffer that it copies to the window. While the
// left button is held it moves the goal to the point under the cursor on the ground, or with
// Shift on the vertical plane through the goal that faces the camera; a click pressed and
// released between two frames moves it once, to the point where it was pressed.
class MyFrame : public Sarn::Frame::FrameBase {
public:
    // Builds the framebuffer, both programs (from `context`) and the grid, then titles, sizes
    // and places the window, draws a frame off screen and shows the window.
    MyFrame();
    // Deletes the grid, both programs and the framebuffer.
    ~MyFrame() override;

    using FrameBase::handle_event;
    // Keeps window_width and window_height current; the next draw builds the framebuffer at
    // that size.
    void handle_event(Sarn::Input::Events::EventFrameResize& event) override;
    void handle_event(Sarn::Input::Events::EventFrameClose& event) override;
    // Escape quits, S runs one extra solver step.
    void handle_event(Sarn::Input::Events::EventKeyDown& event) override;
    // Keeps the press and the cursor position at that moment for the next frame's picking.
    void handle_event(Sarn::Input::Events::EventMouseButtonLeftDown& event) override;
    // Sees every event first: orbits while the right button is held, zooms on the wheel
    // within [min_camera_distance, max_camera_distance].
    void handle_event(Sarn::Input::Events::EventBase& event) override;
    void draw() override;

    // The orbit camera's position from camera_angles (azimuth about Y, elevation; degrees)
    // and camera_distance, around camera_target.
    Vec3f get_camera_position() const;

    // The point the camera orbits and looks at, and the zoom's limits around it: the demo's
    // chain stands at the origin; the lab frames a robot by moving and scaling them.
    Vec3f camera_target{0.0f, 0.0f, 0.0f};
    float min_camera_distance;
    float max_camera_distance;

    // Replaces the framebuffer with one of window_width x window_height: 32 samples (as many
    // as the driver allows), RGBA8 colour at index 1, 32-bit depth. An empty size, or the size
    // the framebuffer already has, keeps the framebuffer there is.
    void rebuild_fbo();

    Orvel::FBO::FBO2D* fbo = nullptr;           // owned
    Orvel::Objects::ObjectRaw* grid = nullptr;  // owned

protected:
    // Draws the scene into the cleared framebuffer: the chain, the grid, the goal lines and
    // gauges, the goal marker and the extras.
    virtual void draw_world(const Mat4x4f& mat_P, const Mat4x4f& mat_V);
    // Draws more of the scene into the framebuffer, after the goal marker and before the copy
    // to the window, with both programs' projection and view set for this frame. Nothing here.
    virtual void draw_scene_extras();
    // Called once the scene is drawn, before it is copied to the window. The software renderer
    // starts on the scene once it is flushed, so work on the CPU fits in here.
    virtual void scene_drawn();
    // A part of the window (left, bottom, width, height; rows from the bottom) that something
    // drawn after the scene paints opaque, so the scene's copy to the window leaves it out.
    // Zero width: none, the whole scene is copied.
    Vec4i opaque_overlay{0, 0, 0, 0};
    // The point a drag starts from (the Shift plane passes through it) and where the picked
    // point goes: the shown effector's goal.
    virtual Vec3f drag_anchor() const;
    virtual void drag_to(const Vec3f& point);
    // The orange drop line from `goal` to the ground and the cross below it.
    void draw_goal_marker(const Vec3f& goal);

    // The surface the pointer picks the goal on: four corners (in drawing order, w = 1) placed
    // in the world by `model`.
    struct PickSquare {
        Mat4x4f model;
        Vec4f corners[4];
    };
    // The world point under pixel (px, py) on `square`, or on the far plane where the pixel
    // misses it: drawn into the window's depth buffer and read back.
    virtual Vec3f locate_pick(const PickSquare& square, const Mat4x4f& mat_P, const Mat4x4f& mat_V, int px, int py);
    // The same point found by casting the ray through the pixel's centre onto the square: no
    // drawing and no read-back, so nothing waits for the renderer to finish the frame so far.
    Vec3f cast_pick(const PickSquare& square, const Mat4x4f& mat_P, const Mat4x4f& mat_V, int px, int py) const;

private:
    // Moves the goal to the point under `cursor` (client coordinates) on the picking square.
    void pick_goal(const Mat4x4f& mat_P, const Mat4x4f& mat_V, const Vec3f& camera_position, Sarn::Point cursor);
    // The picking square for this frame: the ground, or with Shift the vertical plane through
    // the goal that faces the camera.
    PickSquare pick_square(const Vec3f& camera_position) const;
    // Draws a frame off screen, so the driver has compiled what the frames need.
    void prepare_driver();

    // A left press since the last frame drew, and where the cursor was then.
    bool left_press_pending = false;
    Sarn::Point left_press_position;
};

// The multisampled framebuffer's colour attachment. WebGL 2 sends fragment output 0 only to
// attachment 0, so the browser build draws there.
#ifdef __EMSCRIPTEN__
constexpr int FBO_COLOR_INDEX = 0;
#else
constexpr int FBO_COLOR_INDEX = 1;
#endif

// Camera zoom per wheel notch: away from the user zooms in, toward the user out by the
// float nearest to 1 / 0.9.
constexpr float ZOOM_IN = 0.9f;
constexpr float ZOOM_OUT = 1.1111112f;

// The zoom stops at these camera distances. Nearest: the orbit centre, where the chain stands,
// stays five near planes (0.1) ahead of the camera, so the camera never passes through it or
// runs the distance down to zero. Farthest: the chain (within 3 units of the centre) and the
// whole grid (its corners 7.1 away) stay nearer than the far plane at 100, and the distance
// can never overflow.
constexpr float MIN_CAMERA_DISTANCE = 0.5f;
constexpr float MAX_CAMERA_DISTANCE = 90.0f;

// The perspective every frame draws with: vertical field of view in degrees, near and far
// planes.
constexpr float FIELD_OF_VIEW = 45.0f;
constexpr float NEAR_PLANE = 0.1f;
constexpr float FAR_PLANE = 100.0f;

// The goal is kept inside this cube, so a cursor on the sky cannot send it to the far plane.
constexpr float GOAL_LIMIT = 10.0f;

}  // namespace App
