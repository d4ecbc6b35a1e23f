#pragma once

#include <string>
#include <vector>

// "A,B" as {"A", "B"}, as the command lines take lists of names; nothing for an empty text
// (an empty item between commas stays, for the reader to refuse).
inline std::vector<std::string> split_comma_list(const std::string& text) {
    std::vector<std::string> items;
    for (std::string::size_type start = 0; !text.empty();) {
        const std::string::size_type comma = text.find(',', start);
        items.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return items;
}

// {"A", "B"} as "A, B", as messages list names.
inline std::string join_comma_list(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}
