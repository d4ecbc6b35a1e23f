// robot_summary NAME_OR_PATH: the robot the desktop builds (a bundled robot's name, a robot
// scene or a URDF file) as Scenes::robot_summary writes it, for the browser tests to compare
// with the web page's robot. Exit status 1 with the loader's line when it does not load.
#include <cstdio>

#include "scene/robot_scene.hpp"
#include "scene/robot_summary.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: robot_summary NAME_OR_PATH\n", stderr);
        return 2;
    }
    const Scenes::RobotLoadResult loaded = Scenes::load_robot(argv[1]);
    if (!loaded.robot) {
        std::fprintf(stderr, "%s\n", loaded.error.c_str());
        return 1;
    }
    std::printf("%s\n", Scenes::robot_summary(*loaded.robot).c_str());
    return 0;
}
