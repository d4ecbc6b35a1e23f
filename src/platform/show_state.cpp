#include "platform/show_state.hpp"

namespace Sarn {

std::int32_t show_command(std::int32_t from, std::int32_t to) {
    using namespace ShowCommand;
    static const std::int32_t table[5][5] = {
        // to: shown, hidden, minimised, maximised, 4
        {ALREADY_CURRENT, HIDE, MINIMIZE, MAXIMIZE, NOT_IMPLEMENTED},                                  // shown
        {SHOW, ALREADY_CURRENT, SHOW_MINIMIZED_NO_ACTIVATE, SHOW_MINIMIZED_NO_ACTIVATE, NOT_IMPLEMENTED},  // hidden
        {RESTORE, RESTORE, ALREADY_CURRENT, MAXIMIZE, NOT_IMPLEMENTED},                                // minimised
        {RESTORE, RESTORE, MINIMIZE, ALREADY_CURRENT, NOT_IMPLEMENTED},                                // maximised
        {NOT_IMPLEMENTED, NOT_IMPLEMENTED, NOT_IMPLEMENTED, NOT_IMPLEMENTED, NOT_IMPLEMENTED},         // 4
    };
    if (from < 0 || from > 4 || to < 0 || to > 4) return NOT_IMPLEMENTED;
    return table[from][to];
}

}  // namespace Sarn
