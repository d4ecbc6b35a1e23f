// The line for a mesh visual drawn as its link's solid, in both builds (the browser reads no
// meshes at all).
#include "scene/mesh_loader.hpp"

namespace Scenes {

std::string mesh_fallback_line(const std::string& link, const std::string& uri, const std::string& problem) {
    return "link " + link + ": mesh " + uri + " not drawn (" + problem + "); its solid instead";
}

}  // namespace Scenes
