// split, contains and replace_all on arbitrary bytes, each against a plain model of its result.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/check.hpp"
#include "byte_reader.hpp"
#include "platform/text.hpp"

namespace {

using Parts = std::vector<std::string>;

int failed_checks = 0;
void count_check(const std::string&) { ++failed_checks; }

std::string join(Parts::const_iterator first, Parts::const_iterator last, const std::string& glue) {
    std::string out;
    for (auto it = first; it != last; ++it) {
        if (it != first) out += glue;
        out += *it;
    }
    return out;
}

// Without a limit: one part more than there are delimiter characters, no part holds one, and
// putting back the character each part ended at gives the text again.
Parts check_split_unlimited(const std::string& text, const std::string& delimiters) {
    const Parts parts = Sarn::split(text, delimiters);
    const auto is_delimiter = [&](char c) { return delimiters.find(c) != std::string::npos; };
    const auto delimiter_count = static_cast<std::size_t>(std::count_if(text.begin(), text.end(), is_delimiter));
    FUZZ_EXPECT(parts.size() == delimiter_count + 1);
    std::string rebuilt;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        FUZZ_EXPECT(std::none_of(parts[i].begin(), parts[i].end(), is_delimiter));
        rebuilt += parts[i];
        if (i + 1 < parts.size()) {
            FUZZ_EXPECT(rebuilt.size() < text.size());
            rebuilt += text[rebuilt.size()];
        }
    }
    FUZZ_EXPECT(rebuilt == text);
    return parts;
}

// With a limit the first parts are those of the unlimited split and the last one joins the
// rest with the whole delimiter text; 0 joins everything, below -1 changes nothing, and both
// are reported.
void check_split_limited(const std::string& text, const std::string& delimiters, const Parts& unlimited,
                         int max_splits) {
    failed_checks = 0;
    const Parts parts = Sarn::split(text, delimiters, max_splits);
    FUZZ_EXPECT(failed_checks == (max_splits > 0 ? 0 : 1));
    if (max_splits < -1) {
        FUZZ_EXPECT(parts == unlimited);
        return;
    }
    const std::size_t keep = std::min(unlimited.size(), static_cast<std::size_t>(max_splits) + 1);
    FUZZ_EXPECT(parts.size() == keep);
    FUZZ_EXPECT(std::equal(parts.begin(), parts.end() - 1, unlimited.begin()));
    FUZZ_EXPECT(parts.back() == join(unlimited.begin() + static_cast<std::ptrdiff_t>(keep) - 1, unlimited.end(), delimiters));
}

// Left to right, each occurrence replaced and the search going on after it in the original.
std::string replaced(const std::string& text, const std::string& pattern, const std::string& replacement) {
    if (pattern.empty()) return text;
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, pattern.size(), pattern) == 0) {
            out += replacement;
            i += pattern.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    const CheckHandler previous = set_check_handler(&count_check);

    const std::string delimiters = in.text(4);
    const int max_splits = static_cast<int>(in.in_range(-4, 6));
    const std::string pattern = in.text(8);
    const std::string replacement = in.text(16);
    const std::string text = in.rest();

    failed_checks = 0;
    const Parts unlimited = check_split_unlimited(text, delimiters);
    FUZZ_EXPECT(failed_checks == 0);
    if (max_splits != -1) check_split_limited(text, delimiters, unlimited, max_splits);

    // An empty pattern is found everywhere, also in an empty text.
    const bool found = pattern.empty() ||
                       std::search(text.begin(), text.end(), pattern.begin(), pattern.end()) != text.end();
    FUZZ_EXPECT(Sarn::contains(text, pattern) == found);

    std::string edited = text;
    Sarn::replace_all(edited, pattern, replacement);
    FUZZ_EXPECT(edited == replaced(text, pattern, replacement));

    set_check_handler(previous);
    return 0;
}
