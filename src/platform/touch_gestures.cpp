#include "platform/touch_gestures.hpp"

#include <algorithm>
#include <cmath>

namespace Sarn {

namespace {

// The camera's zoom step per wheel notch.
constexpr double NOTCH_RATIO = 1.0 / 0.9;

Message message(MessageKind kind, double x = 0.0, double y = 0.0) {
    Message m;
    m.kind = kind;
    m.x = static_cast<std::int32_t>(std::lround(x));
    m.y = static_cast<std::int32_t>(std::lround(y));
    return m;
}

}  // namespace

TouchGestures::Finger* TouchGestures::find(std::int32_t id) {
    for (Finger& f : fingers_)
        if (f.id == id) return &f;
    return nullptr;
}

double TouchGestures::spread() const {
    return std::hypot(fingers_[1].x - fingers_[0].x, fingers_[1].y - fingers_[0].y);
}

void TouchGestures::move_to_midpoint(std::vector<Message>& out) const {
    out.push_back(message(MessageKind::MouseMove, (fingers_[0].x + fingers_[1].x) / 2.0,
                          (fingers_[0].y + fingers_[1].y) / 2.0));
}

std::vector<Message> TouchGestures::touch(Phase phase, std::int32_t id, std::int32_t x, std::int32_t y) {
    std::vector<Message> out;
    Finger* finger = find(id);
    switch (phase) {
        case Phase::Down:
            if (finger != nullptr || fingers_.size() >= 2) return out;
            fingers_.push_back(Finger{id, double(x), double(y)});
            if (mode_ == Mode::Idle) {
                mode_ = Mode::Pending;
            } else if (mode_ == Mode::Pending || mode_ == Mode::Drag) {
                if (mode_ == Mode::Drag) out.push_back(message(MessageKind::LeftUp));
                mode_ = Mode::Pair;
                move_to_midpoint(out);
                out.push_back(message(MessageKind::RightDown));
                reference_spread_ = spread();
            }
            return out;
        case Phase::Move:
            if (finger == nullptr) return out;
            if (mode_ == Mode::Pending) {
                // The press where the finger landed, then the move.
                out.push_back(message(MessageKind::MouseMove, finger->x, finger->y));
                out.push_back(message(MessageKind::LeftDown));
                mode_ = Mode::Drag;
            }
            finger->x = x;
            finger->y = y;
            if (mode_ == Mode::Drag) {
                out.push_back(message(MessageKind::MouseMove, x, y));
            } else if (mode_ == Mode::Pair) {
                move_to_midpoint(out);
                const double now = spread();
                // Fingers that meet give no ratio to zoom by.
                if (now <= 0.0 || reference_spread_ <= 0.0) {
                    reference_spread_ = now;
                    return out;
                }
                while (now / reference_spread_ >= NOTCH_RATIO) {
                    Message wheel = message(MessageKind::Wheel);
                    wheel.wheel = 120;
                    out.push_back(wheel);
                    reference_spread_ *= NOTCH_RATIO;
                }
                while (now / reference_spread_ <= 1.0 / NOTCH_RATIO) {
                    Message wheel = message(MessageKind::Wheel);
                    wheel.wheel = -120;
                    out.push_back(wheel);
                    reference_spread_ /= NOTCH_RATIO;
                }
            }
            return out;
        case Phase::Up:
            if (finger == nullptr) return out;
            if (mode_ == Mode::Pending) {
                out.push_back(message(MessageKind::MouseMove, x, y));
                out.push_back(message(MessageKind::LeftDown));
                out.push_back(message(MessageKind::LeftUp));
            } else if (mode_ == Mode::Drag) {
                out.push_back(message(MessageKind::MouseMove, x, y));
                out.push_back(message(MessageKind::LeftUp));
            } else if (mode_ == Mode::Pair) {
                out.push_back(message(MessageKind::RightUp));
                mode_ = Mode::Spent;
            }
            fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; }),
                           fingers_.end());
            if (fingers_.empty()) mode_ = Mode::Idle;
            return out;
    }
    return out;
}

}  // namespace Sarn
