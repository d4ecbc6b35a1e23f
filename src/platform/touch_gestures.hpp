#pragma once

#include <cstdint>
#include <vector>

#include "platform/message.hpp"

namespace Sarn {

// Turns touches on the canvas into the mouse's messages, so the application sees one kind of
// input. One finger is the left button: it goes down when the finger first moves (a drag of
// the goal) or as a click when it lifts without moving (a tap). A second finger before then,
// or during a drag (which it ends), makes the pair the right button at their midpoint:
// moving them orbits, and spreading or pinching them turns the wheel, one notch for each
// factor of 1/0.9 or 0.9 in their distance (the camera's zoom step). Once a finger of a pair
// lifts, the others do nothing until all have lifted, so the goal never jumps to where a
// lingering finger rests. Fingers beyond two are ignored. Messages carry no window; the
// caller adds it.
class TouchGestures {
public:
    enum class Phase { Down, Move, Up };

    // The messages one touch event of finger `id` at (x, y) (canvas pixels) stands for.
    std::vector<Message> touch(Phase phase, std::int32_t id, std::int32_t x, std::int32_t y);

private:
    struct Finger {
        std::int32_t id;
        double x, y;
    };
    enum class Mode { Idle, Pending, Drag, Pair, Spent };

    Finger* find(std::int32_t id);
    double spread() const;
    void move_to_midpoint(std::vector<Message>& out) const;

    std::vector<Finger> fingers_;
    Mode mode_ = Mode::Idle;
    double reference_spread_ = 0.0;
};

}  // namespace Sarn
