#include "platform/input_state.hpp"

namespace Sarn::Input {

bool InputState::is_key_down(std::int32_t key) const {
    auto found = keys.find(key);
    return found != keys.end() && found->second;
}

}  // namespace Sarn::Input
