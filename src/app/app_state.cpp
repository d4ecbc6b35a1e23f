#include "app/app_state.hpp"

namespace App {

bool running = true;
int window_width = 1024;
int window_height = 768;
float camera_angles[2] = {20.0f, 20.0f};
float camera_distance = 6.0f;
Brakel::System* system = nullptr;
Brakel::Effector* effector = nullptr;

}  // namespace App
