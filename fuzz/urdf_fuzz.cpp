// The URDF reader on arbitrary text. An input may start with a line "@BASE TIP TIP ..." (BASE
// "-" for the root) choosing the base and tips; the rest is the description. Every input gives
// either a robot or one line of error, never both and never neither; a robot that loads is
// whole: links after their parents, one configuration entry per moving joint, unit axes,
// ordered limits, every tip below a moving joint, and finite frames in the middle of its ranges.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>

#include "byte_reader.hpp"
#include "robot_checks.hpp"
#include "scene/urdf_reader.hpp"

namespace {

Scenes::RobotChoice choice_line(std::string& text) {
    Scenes::RobotChoice choice;
    if (text.empty() || text[0] != '@') return choice;
    const std::size_t end = text.find('\n');
    std::istringstream line(text.substr(1, end == std::string::npos ? std::string::npos : end - 1));
    text = end == std::string::npos ? std::string() : text.substr(end + 1);
    std::string base;
    if (line >> base && base != "-") choice.base = base;
    for (std::string tip; line >> tip;) choice.tips.push_back(tip);
    return choice;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    std::string text = in.rest();
    const Scenes::RobotChoice choice = choice_line(text);
    const std::string source = "fuzz.urdf";
    const Scenes::RobotLoadResult result = Scenes::parse_urdf(text, source, choice);
    check_load_result(result, source);
    return 0;
}
