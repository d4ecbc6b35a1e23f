// The browser's URDF reader on arbitrary records (the JSON the page makes of a description's
// XML, see scene/urdf_records.hpp): a dropped file's text reaches it through the page's parser,
// and a page's script could hand it anything. Every input gives either a robot (whole, as
// check_robot says) or one line of error naming the source, never both and never neither.
#include <cstddef>
#include <cstdint>
#include <string>

#include "byte_reader.hpp"
#include "robot_checks.hpp"
#include "scene/urdf_records.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    const std::string text = in.rest();
    const std::string source = "fuzz.urdf";
    const Scenes::RobotLoadResult result = Scenes::parse_urdf_records(text, source);
    check_load_result(result, source);
    return 0;
}
