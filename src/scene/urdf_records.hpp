#pragma once

#include <string>

#include "scene/urdf_reader.hpp"

namespace Scenes {

// The browser's URDF reader: the page parses the XML (web/urdf_records.js) and hands over its
// elements and attributes as JSON records, as written, without reading a number. This turns
// them into urdfdom's model of the description (its parsers of vectors, rotations and colours,
// and its tree and root, come from urdfdom's headers) and builds the robot as the desktop's
// reader does, with the same checks and messages. The records are an object:
//   {"robot": true, "name": ..., "materials": [MATERIAL...], "links": [LINK...],
//    "joints": [JOINT...]}, or {"xml_error": {"line": N, "column": N, "message": ...}}
//   MATERIAL: {"name": ..., "color": RGBA, "texture": ...}
//   LINK:     {"name": ..., "visuals": [{"origin": ORIGIN, "geometry": GEOMETRY, "material": MATERIAL}]}
//   GEOMETRY: {"type": "box"|"cylinder"|"sphere"|"mesh"|..., "size", "radius", "length", "filename", "scale"}
//   JOINT:    {"name", "type", "parent", "child", "origin": ORIGIN, "axis": XYZ,
//              "limit": {"lower", "upper", "effort", "velocity"}, "mimic": {"joint": ...}}
//   XYZ:      {"xyz": ...}
//   ORIGIN:   {"xyz": ..., "rpy": ...}
// where every attribute is its text or null when the element lacks it, and an element that is
// missing is null. `source` names the description in messages.
RobotLoadResult parse_urdf_records(const std::string& records, const std::string& source, const RobotChoice& choice = {});

}  // namespace Scenes
