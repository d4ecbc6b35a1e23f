#pragma once

#include <cstdint>

namespace Sarn {

// The virtual-key code for an X keysym (as its number): letters give their upper-case ASCII
// code, digits their ASCII code, Escape 27, either Shift 16, Control 17, Alt 18, Return 13,
// Space 32, Tab 9, Backspace 8, the arrows 37 to 40, F1 to F12 112 to 123, and the other
// common keys their usual codes. 0 for keys without one.
std::int32_t virtual_key_from_keysym(unsigned long keysym);

}  // namespace Sarn
