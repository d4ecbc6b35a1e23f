// Context::parse_version on arbitrary text, as a driver's GL_VERSION string could read.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/check.hpp"
#include "byte_reader.hpp"
#include "platform/context.hpp"

namespace {

int failed_checks = 0;
void count_check(const std::string&) { ++failed_checks; }

constexpr int UNSET = -7;

bool plain_number(const std::string& part) {
    if (part.empty() || part.size() > 9) return false;
    for (char c : part)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The dotted numbers from the first digit up to the first space.
std::vector<std::string> dotted_parts(const std::string& text) {
    const std::size_t start = text.find_first_of("0123456789");
    const std::size_t end = text.find(' ', start);
    const std::string numbers = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::vector<std::string> parts(1);
    for (char c : numbers) {
        if (c == '.')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    const std::string text = in.rest();
    const CheckHandler previous = set_check_handler(&count_check);

    failed_checks = 0;
    int major = UNSET, minor = UNSET, release = UNSET;
    Sarn::Context::parse_version(text, major, minor, release);

    if (text.find_first_of("0123456789") == std::string::npos) {
        // Nothing to read: reported, and nothing written.
        FUZZ_EXPECT(failed_checks == 1);
        FUZZ_EXPECT(major == UNSET && minor == UNSET && release == UNSET);
    } else {
        const std::vector<std::string> parts = dotted_parts(text);
        const bool well_formed = parts.size() == 2 || parts.size() == 3;
        FUZZ_EXPECT(failed_checks == (well_formed ? 0 : 1));
        if (well_formed && plain_number(parts[0]) && plain_number(parts[1])) {
            FUZZ_EXPECT(major == std::stoi(parts[0]));
            FUZZ_EXPECT(minor == std::stoi(parts[1]));
            if (parts.size() == 3 && plain_number(parts[2])) FUZZ_EXPECT(release == std::stoi(parts[2]));
            if (parts.size() == 2) FUZZ_EXPECT(release == UNSET);
        }
    }

    set_check_handler(previous);
    return 0;
}
