#pragma once

namespace Brakel {
class Effector;
class System;
}  // namespace Brakel

// Program-wide state of the demonstration. It lives in a namespace because a global named
// `system` would clash with the C library's system().
namespace App {

extern bool running;                // the main loop continues while true
extern int window_width;            // the frame's client size
extern int window_height;
extern float camera_angles[2];      // degrees: azimuth about world Y, then elevation
extern float camera_distance;       // from the world origin
extern Brakel::System* system;      // owned; null until build_scene()
extern Brakel::Effector* effector;  // owned by its body; null until build_scene()

}  // namespace App
