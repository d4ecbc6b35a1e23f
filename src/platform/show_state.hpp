#pragma once

#include <cstdint>

namespace Sarn {

// Show commands of the state table, in the classic desktop encoding.
namespace ShowCommand {
constexpr std::int32_t ALREADY_CURRENT = -1;
constexpr std::int32_t NOT_IMPLEMENTED = -2;
constexpr std::int32_t MAXIMIZE = 3;
constexpr std::int32_t SHOW = 5;
constexpr std::int32_t MINIMIZE = 6;
constexpr std::int32_t SHOW_MINIMIZED_NO_ACTIVATE = 7;
constexpr std::int32_t RESTORE = 9;
constexpr std::int32_t HIDE = 65536;  // the fade's hide flag
}  // namespace ShowCommand

// The command that takes a frame from show state `from` to `to` (both 0..4); states outside
// that range count as the unimplemented state 4.
std::int32_t show_command(std::int32_t from, std::int32_t to);

}  // namespace Sarn
