/*
 * Describes the standard shader variables and renders each one's share of a stage's GLSL as text.
 * dim gives the GLSL type, attr_dim an optional attribute type, and there is one statement per
 * space. spaces splits a variable into _obj, _wld and _eye copies, normalize renormalizes it in
 * the fragment stage, and per_vertex keeps one value per input vertex in the geometry stage. The
 * form methods return numbered sections. Outputs written under an underscore, the carried name and
 * a suffix are read back under the same spelling by the next stage's form.
 */
#include "graphics/shading/shader_variable.hpp"

#include "base/check.hpp"

namespace Orvel::Shading {

namespace {

// GLSL float type of 1 to 4 components; anything else is a table error and gives no name.
std::string glsl_type_name(int dim) {
    switch (dim) {
        case 1: return "float";
        case 2: return "vec2";
        case 3: return "vec3";
        case 4: return "vec4";
        default:
            check(false, "Implementation error!");
            return "";
    }
}

}  // namespace

ShaderVariable::ShaderVariable(int dim, int attr_dim, const std::string& name,
                               const std::string& stmt_obj, const std::string& stmt_wld,
                               const std::string& stmt_eye, bool per_vertex, bool spaces,
                               bool normalize)
    : dim(dim),
      attr_dim(attr_dim),
      name(name),
      stmt_obj(stmt_obj),
      stmt_wld(stmt_wld),
      stmt_eye(stmt_eye),
      type_name(glsl_type_name(dim)),
      per_vertex(per_vertex),
      spaces(spaces),
      normalize(normalize) {
    // attr_dim 0 means there is no vertex attribute: attr_type_name stays empty and section 0
    // declares none. Values above 4 are reported.
    if (attr_dim > 4) check(false, "Implementation error!");
    else if (attr_dim > 0) attr_type_name = glsl_type_name(attr_dim);
}

// Fields are given in this order: dim, attr_dim, name, the three space statements, per_vertex,
// spaces, normalize. vec_btng has no attribute; it is the cross product of normal and tangent,
// scaled by the tangent's w, so a negative w flips it. camera_pos takes the origin through
// mat_Vinv.
std::vector<ShaderVariable> ShaderVariable::standard_set() {
    // The statements are the exact GLSL every source carries, blanks included.
    return {
        {4, 4, "vec_vert", "vec_vert_obj=_vec_vert_a;", "vec_vert_wld=mat_M*vec_vert_obj;",
         "vec_vert_eye=mat_V*vec_vert_wld;", true, true, false},
        {3, 3, "vec_norm", "vec_norm_obj=_vec_norm_a;", "vec_norm_wld=mat_N*vec_norm_obj;",
         "vec_norm_eye=(mat_V*vec4(vec_norm_wld,1.0)).xyz;", true, true, true},
        {3, 4, "vec_tang", "vec_tang_obj=_vec_tang_a.xyz;", "vec_tang_wld= mat_N*vec_tang_obj;",
         "vec_tang_eye=(mat_V*vec4(vec_tang_wld,1.0)).xyz;", true, true, true},
        {3, 0, "vec_btng", "vec_btng_obj=cross(_vec_norm_a,_vec_tang_a.xyz)*_vec_tang_a.w;",
         "vec_btng_wld= mat_N*vec_btng_obj;", "vec_btng_eye=(mat_V*vec4(vec_btng_wld,1.0)).xyz;",
         true, true, true},
        {4, 4, "color", "color=_color_a;", "", "", true, false, false},
        {3, 0, "camera_pos", "camera_pos=(mat_Vinv*vec4(0.0,0.0,0.0,1.0)).xyz;", "", "", false,
         false, false},
        {4, 4, "texcoord", "texcoord=_texcoord_a;", "", "", true, false, false},
        {1, 0, "point_size", "point_size=1.0;", "", "", false, false, false},
    };
}

std::string ShaderVariable::plural_name() const {
    // Names without vec just gain an s: color becomes colors, and camera_pos becomes camera_poss.
    if (name.find("vec") == std::string::npos) return name + "s";
    std::string plural;
    // The scan runs left to right without overlap, so vec_vert becomes vecs_vert.
    for (size_t i = 0; i < name.size();) {
        if (name.compare(i, 3, "vec") == 0) {
            plural += "vecs";
            i += 3;
        } else {
            plural += name[i++];
        }
    }
    return plural;
}

std::string ShaderVariable::vertex_form(int section, int space, const std::string& carried,
                                        const std::string& suffix) const {
    const std::string& N = name;
    const std::string& T = type_name;
    const std::string& R = carried;
    const std::string& Q = suffix;
    std::string text;
    // Only sections 0, 1 and 3 exist here; section 2 exists only in geometry_form, so in this
    // method it falls to the report.
    switch (section) {
        case 0:
            if (attr_dim > 0) text += "ATTR " + attr_type_name + " _" + N + "_a;";
            // For example, color carried as color with an empty suffix gives ATTR vec4
            // _color_a;vec4 color;out vec4 _color;. ATTR is the macro the vertex stage defines as
            // in or attribute.
            if (spaces)
                text += T + " " + N + "_obj," + N + "_wld," + N + "_eye;" + "out " + T + " _" + R +
                        "_obj" + Q + ",_" + R + "_wld" + Q + ",_" + R + "_eye" + Q + ";";
            else
                text += T + " " + N + ";" + "out " + T + " _" + R + Q + ";";
            break;
        case 1:
            // Spaces 0, 1 and 2 pick the object, world and eye statement. A space with no
            // statement, such as world for color, adds nothing.
            switch (space) {
                case 0: text += stmt_obj; break;
                case 1: text += stmt_wld; break;
                case 2: text += stmt_eye; break;
                default: check(false, "Implementation error!"); break;
            }
            break;
        case 3:
            // Copies the locals into the outputs declared in section 0, for example _color=color;.
            if (spaces)
                text += "_" + R + "_obj" + Q + "=" + N + "_obj;_" + R + "_wld" + Q + "=" + N +
                        "_wld;_" + R + "_eye" + Q + "=" + N + "_eye;";
            else
                text += "_" + R + Q + "=" + N + ";";
            break;
        default:
            check(false, "Implementation error!");
            break;
    }
    return text;
}

// Reads what the previous stage wrote under the same name and suffix into locals named without the
// leading underscore.
std::string ShaderVariable::fragment_form(int section, const std::string& suffix) const {
    const std::string& N = name;
    const std::string& T = type_name;
    const std::string& Q = suffix;
    std::string text;
    switch (section) {
        case 0:
            if (spaces)
                text += "in " + T + " _" + N + "_obj" + Q + "," + "_" + N + "_wld" + Q + "," + "_" +
                        N + "_eye" + Q + ";" + T + " " + N + "_obj," + N + "_wld," + N + "_eye;";
            else
                text += "in " + T + " _" + N + Q + ";" + T + " " + N + ";";
            break;
        case 1:
            // Interpolation shortens unit vectors, so normal, tangent and bitangent are
            // renormalized. With an empty suffix, vec_norm gives
            // vec_norm_obj=normalize(_vec_norm_obj); and likewise for _wld and _eye.
            if (spaces && normalize)
                text += N + "_obj=normalize(_" + N + "_obj" + Q + ");" + N + "_wld=normalize(_" + N +
                        "_wld" + Q + ");" + N + "_eye=normalize(_" + N + "_eye" + Q + ");";
            else if (spaces)
                text += N + "_obj=_" + N + "_obj" + Q + ";" + N + "_wld=_" + N + "_wld" + Q + ";" +
                        N + "_eye=_" + N + "_eye" + Q + ";";
            else if (normalize)
                text += N + "=normalize(_" + N + Q + ");";
            else
                text += N + "=_" + N + Q + ";";
            break;
        default:
            check(false, "Implementation error!");
            break;
    }
    return text;
}

std::string ShaderVariable::geometry_form(int section, int n, const std::string& carried) const {
    const std::string& N = name;
    const std::string& T = type_name;
    const std::string& R = carried;
    // n is the primitive's vertex count, for example 3 for triangles, and it sizes every input
    // array.
    const std::string count = std::to_string(n);
    std::string text;
    switch (section) {
        case 0:
            if (spaces) {
                // For color carried as colors with n 3, section 0 gives in vec4 _colors_vg[3];vec4
                // colors[3];vec4 color;out vec4 _color_gf;.
                text += "in " + T + " _" + R + "_obj_vg[" + count + "],_" + R + "_wld_vg[" + count +
                        "],_" + R + "_eye_vg[" + count + "];";
                if (per_vertex)
                    text += T + " " + R + "_obj[" + count + "]," + R + "_wld[" + count + "]," + R +
                            "_eye[" + count + "];";
                text += T + " " + N + "_obj," + N + "_wld," + N + "_eye;out " + T + " _" + N +
                        "_obj_gf,_" + N + "_wld_gf,_" + N + "_eye_gf;";
            } else {
                text += "in " + T + " _" + R + "_vg[" + count + "];";
                if (per_vertex) text += T + " " + R + "[" + count + "];";
                text += T + " " + N + ";out " + T + " _" + N + "_gf;";
            }
            break;
        case 1:
            // Per-vertex variables copy all n inputs; the others take only element 0, that is, the
            // primitive's first vertex.
            if (per_vertex) {
                for (int i = 0; i < n; ++i) {
                    const std::string index = "[" + std::to_string(i) + "]";
                    if (spaces)
                        text += R + "_obj" + index + "=_" + R + "_obj_vg" + index + ";" + R + "_wld" +
                                index + "=_" + R + "_wld_vg" + index + ";" + R + "_eye" + index +
                                "=_" + R + "_eye_vg" + index + ";";
                    else
                        text += R + index + "=_" + R + "_vg" + index + ";";
                }
            } else if (spaces) {
                text += R + "_obj=_" + R + "_obj_vg[0];" + R + "_wld=_" + R + "_wld_vg[0];" + R +
                        "_eye=_" + R + "_eye_vg[0];";
            } else {
                text += R + "=_" + R + "_vg[0];";
            }
            break;
        case 2:
            // from_index is not declared by this text, so the surrounding geometry source must
            // define it. Variables that are not per vertex add nothing in this section.
            if (per_vertex) {
                if (spaces)
                    text += N + "_obj=" + R + "_obj[from_index];" + N + "_wld=" + R +
                            "_wld[from_index];" + N + "_eye=" + R + "_eye[from_index];";
                else
                    text += N + "=" + R + "[from_index];";
            }
            break;
        case 3:
            // Writes the locals to the _gf outputs, under the variable's own name rather than the
            // carried one.
            if (spaces)
                text += "_" + N + "_obj_gf=" + N + "_obj;_" + N + "_wld_gf=" + N + "_wld;_" + N +
                        "_eye_gf=" + N + "_eye;";
            else
                text += "_" + N + "_gf=" + N + ";";
            break;
        default:
            check(false, "Implementation error!");
            break;
    }
    return text;
}

}  // namespace Orvel::Shading
