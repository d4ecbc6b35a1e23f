#pragma once

#include <cstdint>
#include <map>

#include "platform/geometry.hpp"

namespace Sarn::Input {

// The frame's record of held buttons and keys and of the mouse, kept up to date by the window
// procedure before each event is dispatched.
class InputState {
public:
    // The stored flag when the key has gone down or up before, false otherwise.
    bool is_key_down(std::int32_t key) const;

    bool mouse_left = false;
    bool mouse_middle = false;
    bool mouse_right = false;
    Point mouse_previous{-1, -1};
    Point mouse_position{0, 0};
    Point mouse_delta{0, 0};  // movement of the mouse-move event being dispatched, else 0
    Point scroll{0, 0};       // amounts of the scroll event being dispatched, else 0
    std::map<std::int32_t, bool> keys;  // virtual-key code to held
};

}  // namespace Sarn::Input
