#pragma once

#include <string>

// The GLSL the demo's programs hand to a driver, written out by hand. Tests compare generated
// sources with these whole. Only the dialect's lines depend on the driver's OpenGL version.

namespace golden {

// What an OpenGL version selects: the version line and the stage defines, which change
// when inputs, outputs and fragment outputs took their current form in OpenGL 3.
struct Dialect {
    int gl_major, gl_minor;
    const char* version_line;
    const char* attr_define;
    const char* color_defines;
};

inline constexpr const char* ATTR_IN = "#define ATTR in\n\n";
inline constexpr const char* ATTR_ATTRIBUTE = "#define ATTR attribute\n\n";
inline constexpr const char* COLOR_OUT =
    "#define COLOR(I) out_color[I]\nout vec4 out_color[8];\n#define DEPTH gl_FragDepth\n\n";
inline constexpr const char* COLOR_FRAG_DATA = "#define COLOR(I) gl_FragData[I]\n#define DEPTH gl_FragDepth\n\n";

inline constexpr Dialect DIALECTS[] = {
    {2, 0, "#version 110\n", ATTR_ATTRIBUTE, COLOR_FRAG_DATA}, {2, 1, "#version 120\n", ATTR_ATTRIBUTE, COLOR_FRAG_DATA},
    {3, 0, "#version 130\n", ATTR_IN, COLOR_OUT},              {3, 1, "#version 140\n", ATTR_IN, COLOR_OUT},
    {3, 2, "#version 150\n", ATTR_IN, COLOR_OUT},              {3, 3, "#version 330\n", ATTR_IN, COLOR_OUT},
    {4, 0, "#version 400\n", ATTR_IN, COLOR_OUT},              {4, 1, "#version 410\n", ATTR_IN, COLOR_OUT},
    {4, 2, "#version 420\n", ATTR_IN, COLOR_OUT},              {4, 3, "#version 430\n", ATTR_IN, COLOR_OUT},
    {4, 4, "#version 440\n", ATTR_IN, COLOR_OUT},              {4, 5, "#version 450\n", ATTR_IN, COLOR_OUT},
    {4, 6, "#version 460\n", ATTR_IN, COLOR_OUT},
};

// The dialect of an OpenGL version, or nullptr for a version the generator does not know.
inline const Dialect* dialect_for(int gl_major, int gl_minor) {
    for (const Dialect& dialect : DIALECTS)
        if (dialect.gl_major == gl_major && dialect.gl_minor == gl_minor) return &dialect;
    return nullptr;
}
inline constexpr const Dialect& DIALECT_45 = DIALECTS[11];
static_assert(DIALECT_45.gl_major == 4 && DIALECT_45.gl_minor == 5);

inline constexpr const char* STRUCTS =
    "struct Light { vec3 pos; vec3 color; vec3 spot_dir; float spot_exp; float spot_coscutoff; vec3 atten; };\n"
    "struct Material2D { vec3 ambient; vec3 refl_diff; vec3 refl_spec; float refl_exp; bool two_sided; };\n"
    "struct Material3D { vec3 ambient; vec3 refl_diff; vec3 refl_spec; float refl_exp; vec3 trans_spec; float ior; float alpha; };\n";

inline constexpr const char* UNIFORM_LINES =
    "uniform mat4 mat_P; uniform mat4 mat_V; uniform mat4 mat_Vinv; uniform mat4 mat_M; uniform mat3 mat_N; uniform mat4 mat_VM; uniform mat4 mat_PVM;\n"
    "uniform mat4 mat_V_cubexn,mat_V_cubexp,mat_V_cubeyn,mat_V_cubeyp,mat_V_cubezn,mat_V_cubezp;\n";

// Vertex stage of a program without a geometry stage.
inline constexpr const char* VERTEX_DECLARATIONS =
    "ATTR vec4 _vec_vert_a;vec4 vec_vert_obj,vec_vert_wld,vec_vert_eye;out vec4 _vec_vert_obj_vf,_vec_vert_wld_vf,_vec_vert_eye_vf;"
    "ATTR vec3 _vec_norm_a;vec3 vec_norm_obj,vec_norm_wld,vec_norm_eye;out vec3 _vec_norm_obj_vf,_vec_norm_wld_vf,_vec_norm_eye_vf;"
    "ATTR vec4 _vec_tang_a;vec3 vec_tang_obj,vec_tang_wld,vec_tang_eye;out vec3 _vec_tang_obj_vf,_vec_tang_wld_vf,_vec_tang_eye_vf;"
    "vec3 vec_btng_obj,vec_btng_wld,vec_btng_eye;out vec3 _vec_btng_obj_vf,_vec_btng_wld_vf,_vec_btng_eye_vf;"
    "ATTR vec4 _color_a;vec4 color;out vec4 _color_vf;"
    "vec3 camera_pos;out vec3 _camera_pos_vf;"
    "ATTR vec4 _texcoord_a;vec4 texcoord;out vec4 _texcoord_vf;"
    "float point_size;out float _point_size_vf;\n";

inline constexpr const char* VERTEX_OBJ_STATEMENTS =
    "\tvec_vert_obj=_vec_vert_a;vec_norm_obj=_vec_norm_a;vec_tang_obj=_vec_tang_a.xyz;"
    "vec_btng_obj=cross(_vec_norm_a,_vec_tang_a.xyz)*_vec_tang_a.w;color=_color_a;"
    "camera_pos=(mat_Vinv*vec4(0.0,0.0,0.0,1.0)).xyz;texcoord=_texcoord_a;point_size=1.0;\n";

inline constexpr const char* VERTEX_WLD_STATEMENTS =
    "\tvec_vert_wld=mat_M*vec_vert_obj;vec_norm_wld=mat_N*vec_norm_obj;"
    "vec_tang_wld= mat_N*vec_tang_obj;vec_btng_wld= mat_N*vec_btng_obj;\n";

inline constexpr const char* VERTEX_EYE_STATEMENTS =
    "\tvec_vert_eye=mat_V*vec_vert_wld;vec_norm_eye=(mat_V*vec4(vec_norm_wld,1.0)).xyz;"
    "vec_tang_eye=(mat_V*vec4(vec_tang_wld,1.0)).xyz;vec_btng_eye=(mat_V*vec4(vec_btng_wld,1.0)).xyz;\n";

inline constexpr const char* VERTEX_OUTPUTS =
    "\t_vec_vert_obj_vf=vec_vert_obj;_vec_vert_wld_vf=vec_vert_wld;_vec_vert_eye_vf=vec_vert_eye;"
    "_vec_norm_obj_vf=vec_norm_obj;_vec_norm_wld_vf=vec_norm_wld;_vec_norm_eye_vf=vec_norm_eye;"
    "_vec_tang_obj_vf=vec_tang_obj;_vec_tang_wld_vf=vec_tang_wld;_vec_tang_eye_vf=vec_tang_eye;"
    "_vec_btng_obj_vf=vec_btng_obj;_vec_btng_wld_vf=vec_btng_wld;_vec_btng_eye_vf=vec_btng_eye;"
    "_color_vf=color;_camera_pos_vf=camera_pos;_texcoord_vf=texcoord;_point_size_vf=point_size;\n";

inline constexpr const char* VERTEX_END =
    "\n"
    "\tgl_Position = mat_P * vec_vert_eye;\n"
    "\tgl_PointSize = point_size;\n"
    "}\n";

// Fragment stage of a program with a vertex stage and no geometry stage.
inline constexpr const char* FRAGMENT_DECLARATIONS =
    "in vec4 _vec_vert_obj_vf,_vec_vert_wld_vf,_vec_vert_eye_vf;vec4 vec_vert_obj,vec_vert_wld,vec_vert_eye;"
    "in vec3 _vec_norm_obj_vf,_vec_norm_wld_vf,_vec_norm_eye_vf;vec3 vec_norm_obj,vec_norm_wld,vec_norm_eye;"
    "in vec3 _vec_tang_obj_vf,_vec_tang_wld_vf,_vec_tang_eye_vf;vec3 vec_tang_obj,vec_tang_wld,vec_tang_eye;"
    "in vec3 _vec_btng_obj_vf,_vec_btng_wld_vf,_vec_btng_eye_vf;vec3 vec_btng_obj,vec_btng_wld,vec_btng_eye;"
    "in vec4 _color_vf;vec4 color;"
    "in vec3 _camera_pos_vf;vec3 camera_pos;"
    "in vec4 _texcoord_vf;vec4 texcoord;"
    "in float _point_size_vf;float point_size;\n";

inline constexpr const char* FRAGMENT_MAIN_START =
    "void main(void) {\n"
    "\tvec_vert_obj=_vec_vert_obj_vf;vec_vert_wld=_vec_vert_wld_vf;vec_vert_eye=_vec_vert_eye_vf;"
    "vec_norm_obj=normalize(_vec_norm_obj_vf);vec_norm_wld=normalize(_vec_norm_wld_vf);vec_norm_eye=normalize(_vec_norm_eye_vf);"
    "vec_tang_obj=normalize(_vec_tang_obj_vf);vec_tang_wld=normalize(_vec_tang_wld_vf);vec_tang_eye=normalize(_vec_tang_eye_vf);"
    "vec_btng_obj=normalize(_vec_btng_obj_vf);vec_btng_wld=normalize(_vec_btng_wld_vf);vec_btng_eye=normalize(_vec_btng_eye_vf);"
    "color=_color_vf;camera_pos=_camera_pos_vf;texcoord=_texcoord_vf;point_size=_point_size_vf;\n"
    "\tCOLOR(0) = vec4(0.0,0.0,0.0,1.0);\n";

// Vertex stage with all three code texts empty: the plain-colour program and "nop".
inline std::string basic_vertex(const Dialect& dialect) {
    return dialect.version_line + std::string(STRUCTS) + dialect.attr_define + UNIFORM_LINES + VERTEX_DECLARATIONS +
           "void main(void) {\n" + VERTEX_OBJ_STATEMENTS + VERTEX_WLD_STATEMENTS + VERTEX_EYE_STATEMENTS + "\n" +
           VERTEX_OUTPUTS + VERTEX_END;
}

// Vertex stage of the point-sprite program: code_eye sizes points by eye distance.
inline std::string points_vertex(const Dialect& dialect) {
    return dialect.version_line + std::string(STRUCTS) + dialect.attr_define + UNIFORM_LINES + VERTEX_DECLARATIONS +
           "void main(void) {\n" + VERTEX_OBJ_STATEMENTS + VERTEX_WLD_STATEMENTS + VERTEX_EYE_STATEMENTS +
           "\n"
           "point_size = 100.0 / length(vec_vert_eye.xyz);\n"
           "\n" +
           VERTEX_OUTPUTS + VERTEX_END;
}

inline std::string basic_fragment(const Dialect& dialect) {
    return dialect.version_line + std::string(STRUCTS) + dialect.color_defines + UNIFORM_LINES +
           FRAGMENT_DECLARATIONS + FRAGMENT_MAIN_START +
           "\n"
           "\tCOLOR(0) = color;\n"
           "}\n";
}

inline std::string points_fragment(const Dialect& dialect) {
    return dialect.version_line + std::string(STRUCTS) + dialect.color_defines + UNIFORM_LINES +
           FRAGMENT_DECLARATIONS + FRAGMENT_MAIN_START +
           "\n"
           "\tvec2 del = gl_PointCoord - vec2(0.5);\n"
           "\tif (length(del)>0.5) discard;\n"
           "\n"
           "\tCOLOR(0) = color;\n"
           "}\n";
}

// WebGL 2's dialect (OpenGL ES 3.0): GLSL ES 3.00, and a float precision, which an ES
// fragment stage has no default for.
inline constexpr Dialect DIALECT_ES_300 = {3, 0, "#version 300 es\nprecision highp float;\n", ATTR_IN, COLOR_OUT};

// The fragment stage "nop" has in an OpenGL ES context: 1 - depth written as a 24-bit number
// over red, green and blue, for picking where the depth buffer cannot be read back.
inline std::string nop_es_fragment() {
    return DIALECT_ES_300.version_line + std::string(STRUCTS) + DIALECT_ES_300.color_defines + UNIFORM_LINES +
           FRAGMENT_DECLARATIONS + FRAGMENT_MAIN_START +
           "\n"
           "\tfloat n = floor((1.0 - gl_FragCoord.z) * 16777215.0 + 0.5);\n"
           "\tCOLOR(0) = vec4(floor(n / 65536.0), mod(floor(n / 256.0), 256.0), mod(n, 256.0), 255.0) / 255.0;\n"
           "}\n";
}

// The OpenGL 4.5 forms, which most tests use.
inline const std::string BASIC_VERTEX = basic_vertex(DIALECT_45);
inline const std::string BASIC_FRAGMENT = basic_fragment(DIALECT_45);

// The demo's code texts.
inline constexpr const char* POINTS_CODE_EYE = "point_size = 100.0 / length(vec_vert_eye.xyz);\n";
inline constexpr const char* BASIC_CODE_MAIN = "\tCOLOR(0) = color;\n";
inline constexpr const char* POINTS_CODE_MAIN =
    "\tvec2 del = gl_PointCoord - vec2(0.5);\n\tif (length(del)>0.5) discard;\n\n\tCOLOR(0) = color;\n";

}  // namespace golden
