#pragma once

#include <string>

// `text` with every control character shown as '?', so that a path typed or pasted with an
// escape sequence in it cannot reach the terminal it is printed on.
inline std::string printable(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return text;
}
