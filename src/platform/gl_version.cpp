#include <limits>

#include "base/check.hpp"
#include "platform/context.hpp"
#include "platform/text.hpp"

namespace Sarn {

namespace {

// Digit by digit, as drivers write plain decimal numbers; other characters are not rejected.
// A number too long for an int stops growing at the int's limit instead of overflowing.
int number_of(const std::string& part) {
    constexpr long long highest = std::numeric_limits<int>::max();
    constexpr long long lowest = std::numeric_limits<int>::min();
    long long value = 0;
    for (char c : part) {
        value = value * 10 + (c - '0');
        if (value > highest) value = highest;
        if (value < lowest) value = lowest;
    }
    return static_cast<int>(value);
}

}  // namespace

void Context::parse_version(const std::string& text, int& major, int& minor, int& release) {
    std::size_t start = text.find_first_of("0123456789");
    check(start != std::string::npos, "Invalid version string!");
    if (start == std::string::npos) return;

    std::size_t end = text.find(' ', start);
    std::string numbers = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::vector<std::string> parts = split(numbers, ".", -1);
    check(parts.size() == 2 || parts.size() == 3,
          "Version string contains more than three or fewer than two numbers!");
    // With a single number there is no minor version to read: the rest stays unread.
    if (parts.size() < 2) return;

    if (parts.size() == 3) release = number_of(parts[2]);
    major = number_of(parts[0]);
    minor = number_of(parts[1]);
}

}  // namespace Sarn
