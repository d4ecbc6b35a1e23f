#pragma once

#include <string>

namespace Sarn {

// The X selections text is pasted from: CLIPBOARD (copied with Ctrl+C, pasted with Ctrl+V or
// Shift+Insert) and PRIMARY (whatever was last selected, pasted with the middle button).
enum class Selection { Clipboard, Primary };

// Offers `text` (UTF-8) as `selection` to every program until another one takes it. Needs a
// display; the library answers other programs' requests while its messages are processed.
void set_selection_text(Selection selection, const std::string& text);

// The text `selection` holds (UTF-8), ours or another program's; empty when nobody offers
// text or the owner does not answer within half a second. The window's other events wait in
// the queue meanwhile.
std::string get_selection_text(Selection selection);

}  // namespace Sarn
