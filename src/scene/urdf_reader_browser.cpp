// parse_urdf in the browser, which has neither urdfdom nor TinyXML: the page's XML parser
// (web/urdf_records.js, the browser's DOMParser) turns the text into records, and
// parse_urdf_records reads them as the desktop's reader reads the XML.
#include <emscripten/emscripten.h>

#include <cstdlib>

#include "scene/file_text.hpp"
#include "scene/json_reader.hpp"
#include "scene/scene.hpp"
#include "scene/urdf_model_building.hpp"
#include "scene/urdf_reader.hpp"
#include "scene/urdf_records.hpp"

// The records as JSON in memory the caller frees, or null where no page defines the parser
// (Node runs the same program without a DOM).
EM_JS(char*, ikdemo_urdf_records_of, (const char* text), {
    if (typeof globalThis.ikdemoUrdfRecords !== 'function') return 0;
    return stringToNewUTF8(globalThis.ikdemoUrdfRecords(UTF8ToString(text)));
});

namespace Scenes {

namespace {

RobotLoadResult browser_refused(const std::string& message) {
    RobotLoadResult result;
    result.error = Json::one_line(message);
    return result;
}

}  // namespace

RobotLoadResult parse_urdf(const std::string& text, const std::string& source, const RobotChoice& choice) {
    if (text.size() > static_cast<std::size_t>(MAX_SCENE_FILE_BYTES))
        return browser_refused(source + ": larger than " + std::to_string(MAX_SCENE_FILE_BYTES) +
                               " bytes, the limit of a scene file");
    if (xml_element_depth(text) > MAX_XML_DEPTH)
        return browser_refused(source + ": elements nested deeper than " + std::to_string(MAX_XML_DEPTH));
    char* records = ikdemo_urdf_records_of(text.c_str());
    if (records == nullptr) return browser_refused(source + ": no XML parser here (URDF robots need the web page)");
    const std::string json(records);
    std::free(records);
    return parse_urdf_records(json, source, choice);
}

RobotLoadResult load_urdf(const std::string& path, const RobotChoice& choice) {
    std::string text;
    std::string error;
    if (!read_file_text(path, MAX_SCENE_FILE_BYTES, text, error)) return browser_refused(error);
    return parse_urdf(text, path, choice);
}

}  // namespace Scenes
