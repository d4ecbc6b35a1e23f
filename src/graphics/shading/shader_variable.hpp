#pragma once

#include <string>
#include <vector>

namespace Orvel::Shading {

// One standard shader variable (position, normal, colour, ...) and the GLSL text it
// contributes to each stage: declarations, the vertex statements per space, and the
// hand-over from one stage to the next.
struct ShaderVariable {
    ShaderVariable(int dim, int attr_dim, const std::string& name, const std::string& stmt_obj,
                   const std::string& stmt_wld, const std::string& stmt_eye, bool per_vertex,
                   bool spaces, bool normalize);

    // The eight variables every stage carries, in declaration order.
    static std::vector<ShaderVariable> standard_set();

    // The name under which a geometry stage carries the variable per vertex: "vec" becomes
    // "vecs" everywhere, other names get an "s" appended.
    std::string plural_name() const;

    // Vertex stage text for `section` (0 declarations, 1 statements of `space` 0/1/2,
    // 3 outputs), with carried name `carried` and output suffix `suffix`.
    std::string vertex_form(int section, int space, const std::string& carried,
                            const std::string& suffix) const;
    // Fragment stage text for `section` (0 declarations, 1 copies into locals).
    std::string fragment_form(int section, const std::string& suffix) const;
    // Geometry stage text for `section` (0 declarations, 1 input copies, 2 selection by
    // from_index, 3 outputs), for an input primitive of `n` vertices.
    std::string geometry_form(int section, int n, const std::string& carried) const;

    int dim;
    int attr_dim;
    std::string name;
    std::string stmt_obj;
    std::string stmt_wld;
    std::string stmt_eye;
    std::string type_name;
    std::string attr_type_name;
    bool per_vertex;
    bool spaces;
    bool normalize;
};

}  // namespace Orvel::Shading
