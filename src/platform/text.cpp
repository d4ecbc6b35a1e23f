#include "platform/text.hpp"

#include "base/check.hpp"

namespace Sarn {

std::vector<std::string> split(const std::string& text, const std::string& delimiters, int max_splits) {
    std::vector<std::string> parts;
    std::string temp_main_string = text;
    bool found = false;
    for (;;) {
        std::size_t at = temp_main_string.find_first_of(delimiters);
        if (at == std::string::npos) break;
        parts.push_back(temp_main_string.substr(0, at));
        temp_main_string.erase(0, at + 1);
        found = true;
    }
    if (found) parts.push_back(temp_main_string);

    if (max_splits != -1) {
        check(max_splits > 0, "The maximum split number must be positive!");
        // Limits below -1 mean nothing sensible; the parts are left as they are.
        if (max_splits >= 0) {
            while (parts.size() > static_cast<std::size_t>(max_splits) + 1) {
                std::string last = parts.back();
                parts.pop_back();
                parts.back() += delimiters + last;
            }
        }
    }
    if (parts.empty()) parts.push_back(text);
    return parts;
}

bool contains(const std::string& text, const std::string& pattern) {
    return text.find(pattern) != std::string::npos;
}

void replace_all(std::string& text, const std::string& pattern, const std::string& replacement) {
    if (pattern.empty()) return;
    std::size_t at = 0;
    while ((at = text.find(pattern, at)) != std::string::npos) {
        text.replace(at, pattern.size(), replacement);
        at += replacement.size();
    }
}

}  // namespace Sarn
