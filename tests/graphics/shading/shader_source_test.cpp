// Generated GLSL text, checked without a GL context: the program and stage objects run on
// recording stubs of the GL entry points (gl_stub.hpp).
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "gl_stub.hpp"
#include "golden_sources.hpp"
#include "graphics/shading/builtin_programs.hpp"
#include "graphics/shading/shader_fragment.hpp"
#include "graphics/shading/shader_program.hpp"
#include "graphics/shading/shader_vertex.hpp"
#include "platform/context.hpp"
#include "support/check_recorder.hpp"

using namespace Orvel::Shading;

namespace {

class ShaderSourceTest : public CheckedTest {
protected:
    GLStub gl;
    Sarn::Context context_45{Sarn::Context::Detached{}, 4, 5};
};

// A geometry stage exists only to exercise the hand-over names around it.
class ShaderGeometryForTest : public ShaderBase {
public:
    explicit ShaderGeometryForTest(const Sarn::Context* context)
        : ShaderBase(context, GL_GEOMETRY_SHADER, "geometry") {}
    int get_max_uniform_components() const override { return 0; }
    int get_max_varying_components() const override { return 0; }
};

std::string between(const std::string& text, const std::string& from, const std::string& to) {
    const size_t start = text.find(from);
    if (start == std::string::npos) return "<missing " + from + ">";
    const size_t end = text.find(to, start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

// The three programs the demo builds, compared whole with the hand-written texts, for every
// OpenGL version the generator knows: the version line and the stage defines follow it.
TEST_F(ShaderSourceTest, DemoProgramsGenerateTheGoldenSourcesForEveryVersion) {
    for (const golden::Dialect& dialect : golden::DIALECTS) {
        SCOPED_TRACE(dialect.version_line);
        Sarn::Context context(Sarn::Context::Detached{}, dialect.gl_major, dialect.gl_minor);
        ShaderProgram basic;
        auto* basic_vertex = new ShaderVertex(&context, "", "", "");
        auto* basic_fragment = new ShaderFragment(&context, golden::BASIC_CODE_MAIN);
        basic.add_vertex_shader(basic_vertex);
        basic.add_fragment_shader(basic_fragment);

        ShaderProgram points;
        auto* points_vertex = new ShaderVertex(&context, "", "", golden::POINTS_CODE_EYE);
        auto* points_fragment = new ShaderFragment(&context, golden::POINTS_CODE_MAIN);
        points.add_vertex_shader(points_vertex);
        points.add_fragment_shader(points_fragment);

        ShaderProgram nop;
        auto* nop_vertex = new ShaderVertex(&context, "", "", "");
        nop.add_vertex_shader(nop_vertex);

        for (ShaderProgram* program : {&basic, &points, &nop}) program->generate_shaders();

        EXPECT_EQ(basic_vertex->source, golden::basic_vertex(dialect));
        EXPECT_EQ(basic_fragment->source, golden::basic_fragment(dialect));
        EXPECT_EQ(points_vertex->source, golden::points_vertex(dialect));
        EXPECT_EQ(points_fragment->source, golden::points_fragment(dialect));
        EXPECT_EQ(nop_vertex->source, golden::basic_vertex(dialect));
    }
    EXPECT_TRUE(checks().empty());
}

// In an OpenGL ES 3.0 context (WebGL 2) the same programs are written in GLSL ES 3.00, and
// the built-in "nop" gains the fragment stage ES requires, which writes the depth as colour;
// a desktop context's "nop" keeps no fragment stage.
TEST_F(ShaderSourceTest, EsContextGeneratesGlslEsSources) {
    Sarn::Context context(Sarn::Context::Detached{}, 3, 0);
    context.gl_es = true;
    const golden::Dialect& es = golden::DIALECT_ES_300;

    ShaderProgram basic;
    auto* basic_vertex = new ShaderVertex(&context, "", "", "");
    auto* basic_fragment = new ShaderFragment(&context, golden::BASIC_CODE_MAIN);
    basic.add_vertex_shader(basic_vertex);
    basic.add_fragment_shader(basic_fragment);
    ShaderProgram points;
    auto* points_vertex = new ShaderVertex(&context, "", "", golden::POINTS_CODE_EYE);
    auto* points_fragment = new ShaderFragment(&context, golden::POINTS_CODE_MAIN);
    points.add_vertex_shader(points_vertex);
    points.add_fragment_shader(points_fragment);
    basic.generate_shaders();
    points.generate_shaders();
    EXPECT_EQ(basic_vertex->source, golden::basic_vertex(es));
    EXPECT_EQ(basic_fragment->source, golden::basic_fragment(es));
    EXPECT_EQ(points_vertex->source, golden::points_vertex(es));
    EXPECT_EQ(points_fragment->source, golden::points_fragment(es));

    create_builtin_registry();
    ShaderProgram* nop = get_program_nop(&context);
    ASSERT_NE(nop, nullptr);
    ASSERT_NE(nop->shaders[ShaderProgram::SLOT_VERTEX], nullptr);
    ASSERT_NE(nop->shaders[ShaderProgram::SLOT_FRAGMENT], nullptr);
    EXPECT_EQ(nop->shaders[ShaderProgram::SLOT_VERTEX]->source, golden::basic_vertex(es));
    EXPECT_EQ(nop->shaders[ShaderProgram::SLOT_FRAGMENT]->source, golden::nop_es_fragment());
    destroy_builtin_registry();

    create_builtin_registry();
    ShaderProgram* desktop_nop = get_program_nop(&context_45);
    ASSERT_NE(desktop_nop, nullptr);
    EXPECT_EQ(desktop_nop->shaders[ShaderProgram::SLOT_FRAGMENT], nullptr);
    destroy_builtin_registry();
    EXPECT_TRUE(checks().empty());
}

// A version the table does not know (here: not parsed) is reported and gives no number.
TEST_F(ShaderSourceTest, UnknownVersionIsReportedAndLeavesTheNumberOut) {
    Sarn::Context unparsed(Sarn::Context::Detached{}, -1, -1);
    ShaderProgram program;
    auto* vertex = new ShaderVertex(&unparsed, "", "", "");
    program.add_vertex_shader(vertex);
    program.generate_shaders();
    EXPECT_EQ(vertex->source.substr(0, 22), "#version \nstruct Light");
    EXPECT_EQ(checks(), std::vector<std::string>{"Implementation error!"});
}

// Uniform arrays declared in the preamble, between the structs and the stage defines.
TEST_F(ShaderSourceTest, DeclarationCountsDeclareUniformArrays) {
    ShaderProgram program;
    auto* vertex = new ShaderVertex(&context_45, "", "", "");
    program.add_vertex_shader(vertex);
    vertex->sampler_1d_count = 1;
    vertex->sampler_2d_count = 2;
    vertex->sampler_cube_count = 1;
    vertex->light_count = 2;
    vertex->material_3d_count = 1;
    program.generate_shaders();
    EXPECT_EQ(between(vertex->source, "uniform sampler1D", "#define"),
              "uniform sampler1D tex1D_0;\n"
              "uniform sampler2D tex2D_0,tex2D_1;\n"
              "uniform samplerCube texCube_0;\n"
              "uniform Light light0,light1;\n"
              "uniform Material3D mat3D_0;\n");
}

// Without a vertex stage the fragment inputs carry no suffix.
TEST_F(ShaderSourceTest, FragmentWithoutVertexStageReadsUnsuffixedInputs) {
    ShaderProgram program;
    auto* fragment = new ShaderFragment(&context_45, "");
    program.add_fragment_shader(fragment);
    program.generate_shaders();
    EXPECT_EQ(between(fragment->source, "in vec4 _vec_vert_obj", "in vec3 _vec_norm"),
              "in vec4 _vec_vert_obj,_vec_vert_wld,_vec_vert_eye;vec4 vec_vert_obj,vec_vert_wld,vec_vert_eye;");
    EXPECT_NE(fragment->source.find("in vec4 _color;vec4 color;"), std::string::npos);
    EXPECT_NE(fragment->source.find("vec_norm_obj=normalize(_vec_norm_obj);"), std::string::npos);
    EXPECT_NE(fragment->source.find("point_size=_point_size;\n"), std::string::npos);
}

// With a geometry stage the vertex stage writes "_vg" under the carried (plural) names of the
// per-vertex variables, and the fragment stage reads "_gf".
TEST_F(ShaderSourceTest, GeometryStageChangesTheHandOverNames) {
    ShaderProgram program;
    auto* vertex = new ShaderVertex(&context_45, "", "", "");
    auto* fragment = new ShaderFragment(&context_45, "");
    program.add_vertex_shader(vertex);
    program.add_shader(new ShaderGeometryForTest(&context_45), ShaderProgram::SLOT_GEOMETRY);
    program.add_fragment_shader(fragment);
    vertex->generate();
    fragment->generate();

    EXPECT_NE(vertex->source.find("out vec3 _vecs_norm_obj_vg,_vecs_norm_wld_vg,_vecs_norm_eye_vg;"), std::string::npos);
    EXPECT_NE(vertex->source.find("vec4 color;out vec4 _colors_vg;"), std::string::npos);
    EXPECT_NE(vertex->source.find("vec3 camera_pos;out vec3 _camera_pos_vg;"), std::string::npos);
    EXPECT_NE(vertex->source.find("_vecs_vert_eye_vg=vec_vert_eye;"), std::string::npos);
    EXPECT_NE(vertex->source.find("_colors_vg=color;_camera_pos_vg=camera_pos;_texcoords_vg=texcoord;"
                                  "_point_size_vg=point_size;\n"),
              std::string::npos);
    EXPECT_NE(fragment->source.find("in vec4 _color_gf;vec4 color;"), std::string::npos);
    EXPECT_NE(fragment->source.find("vec_tang_wld=normalize(_vec_tang_wld_gf);"), std::string::npos);
}

// The geometry form of one variable per kind: per vertex with spaces, per vertex without,
// and a value that is not carried per vertex.
TEST(ShaderVariableTest, GeometryFormsPerSection) {
    CheckRecorder recorder;
    const auto variables = ShaderVariable::standard_set();
    const ShaderVariable& norm = variables[1];
    const ShaderVariable& color = variables[4];
    const ShaderVariable& camera = variables[5];
    ASSERT_EQ(norm.name, "vec_norm");
    ASSERT_EQ(color.name, "color");
    ASSERT_EQ(camera.name, "camera_pos");
    EXPECT_EQ(norm.plural_name(), "vecs_norm");
    EXPECT_EQ(color.plural_name(), "colors");

    struct Case {
        const ShaderVariable* variable;
        int section;
        const char* expected;
    };
    const Case cases[] = {
        {&norm, 0,
         "in vec3 _vecs_norm_obj_vg[2],_vecs_norm_wld_vg[2],_vecs_norm_eye_vg[2];"
         "vec3 vecs_norm_obj[2],vecs_norm_wld[2],vecs_norm_eye[2];"
         "vec3 vec_norm_obj,vec_norm_wld,vec_norm_eye;out vec3 _vec_norm_obj_gf,_vec_norm_wld_gf,_vec_norm_eye_gf;"},
        {&norm, 1,
         "vecs_norm_obj[0]=_vecs_norm_obj_vg[0];vecs_norm_wld[0]=_vecs_norm_wld_vg[0];vecs_norm_eye[0]=_vecs_norm_eye_vg[0];"
         "vecs_norm_obj[1]=_vecs_norm_obj_vg[1];vecs_norm_wld[1]=_vecs_norm_wld_vg[1];vecs_norm_eye[1]=_vecs_norm_eye_vg[1];"},
        {&norm, 2,
         "vec_norm_obj=vecs_norm_obj[from_index];vec_norm_wld=vecs_norm_wld[from_index];vec_norm_eye=vecs_norm_eye[from_index];"},
        {&norm, 3, "_vec_norm_obj_gf=vec_norm_obj;_vec_norm_wld_gf=vec_norm_wld;_vec_norm_eye_gf=vec_norm_eye;"},
        {&color, 0, "in vec4 _colors_vg[2];vec4 colors[2];vec4 color;out vec4 _color_gf;"},
        {&color, 1, "colors[0]=_colors_vg[0];colors[1]=_colors_vg[1];"},
        {&color, 2, "color=colors[from_index];"},
        {&color, 3, "_color_gf=color;"},
        {&camera, 0, "in vec3 _camera_pos_vg[2];vec3 camera_pos;out vec3 _camera_pos_gf;"},
        {&camera, 1, "camera_pos=_camera_pos_vg[0];"},
        {&camera, 2, ""},
        {&camera, 3, "_camera_pos_gf=camera_pos;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable->name + " section " + std::to_string(c.section));
        const std::string carried = c.variable->per_vertex ? c.variable->plural_name() : c.variable->name;
        EXPECT_EQ(c.variable->geometry_form(c.section, 2, carried), c.expected);
    }
    EXPECT_TRUE(CheckRecorder::messages().empty());
    EXPECT_EQ(camera.geometry_form(4, 2, "camera_pos"), "");
    EXPECT_EQ(CheckRecorder::messages(), std::vector<std::string>{"Implementation error!"});
}

// Library groups are pulled in by any occurrence of a trigger name in code_main, in table
// order, each once, ahead of main.
TEST_F(ShaderSourceTest, LibraryGroupsFollowTriggerNames) {
    const char* const LIGHT[] = {
        "vec3 get_light_amb_factor(in const Material2D material)",
        "vec3 get_light_amb_factor(in const Material3D material)",
        "vec3 get_light_diff_factor(in const Material2D material, in const Light light)",
        "vec3 get_light_diff_factor(in const Material3D material, in const Light light)",
        "vec3 get_light_blinn_factor(in const Material2D material, in const Light light)",
        "vec3 get_light_blinn_factor(in const Material3D material, in const Light light)",
        "vec3 get_light_blinn_model(in const Material2D material, in const Light light)",
        "vec3 get_light_blinn_model(in const Material3D material, in const Light light)",
    };
    const char* const SHADOW = "float get_shadowmap(sampler2D depthtex,vec4 light_vert)";
    const char* const CUBE[] = {
        "float get_cubemap_shadowmap(samplerCube depthtex, vec3 center, float near,float far)",
        "vec4 get_cubemap_reflect(samplerCube cubetex, vec3 cubemap_normal_wld)",
        "vec4 get_cubemap_refract(samplerCube cubetex, vec3 cubemap_normal_wld, float eta)",
    };
    const char* const NORMAL = "vec3 get_normalmap(sampler2D normalmap, vec2 uv)";
    const char* const PARALLAX[] = {
        "vec2 get_parallaxmap(sampler2D heightmap, vec2 texcoords, float scale, bool recip)",
        "vec2 get_parallaxocculsionmap(sampler2D heightmap, vec2 texcoords, float scale, bool recip, int min_samples,int max_samples)",
    };
    const char* const CAUSTIC = "vec3 get_causticmap(sampler2D caustictex,vec4 light_vert)";

    const std::vector<const char*> light(std::begin(LIGHT), std::end(LIGHT));
    const std::vector<const char*> cube(std::begin(CUBE), std::end(CUBE));
    std::vector<const char*> light_and_cube = light;
    light_and_cube.insert(light_and_cube.end(), cube.begin(), cube.end());

    struct Case {
        const char* code_main;
        std::vector<const char*> expected;  // every function signature, in source order
    };
    const Case cases[] = {
        {"\tCOLOR(0) = vec4(get_light_blinn_model(mat2D_0, light0), 1.0);\n", light},
        {"\tvec3 c = get_causticmap(tex2D_1, v);\n\tfloat s = get_shadowmap(tex2D_0, v);\n", {SHADOW, CAUSTIC}},
        {"\t// get_normalmap later\n", {NORMAL}},
        {"\tmy_get_parallaxocculsionmap_v2();\n", {PARALLAX[0], PARALLAX[1]}},
        {"\tget_cubemap_refract(); get_cubemap_reflect(); get_light_amb_factor();\n", light_and_cube},
        {"\tGET_SHADOWMAP(); get_shadow_map();\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code_main);
        ShaderProgram program;
        auto* fragment = new ShaderFragment(&context_45, c.code_main);
        program.add_vertex_shader(new ShaderVertex(&context_45, "", "", ""));
        program.add_fragment_shader(fragment);
        program.generate_shaders();
        const std::string& source = fragment->source;

        // Between the input declarations and main.
        const size_t declarations_end = source.find("float point_size;\n") + 18;
        const size_t main_start = source.find("void main(void) {\n");
        const std::string library = source.substr(declarations_end, main_start - declarations_end);

        // Function headers are the lines that start in the first column (bodies are indented).
        std::vector<std::string> headers;
        for (size_t at = 0; at < library.size();) {
            const size_t end_of_line = library.find('\n', at);
            const std::string line = library.substr(at, end_of_line - at);
            if (!line.empty() && line[0] != '\t' && line[0] != '}') headers.push_back(line);
            at = end_of_line == std::string::npos ? library.size() : end_of_line + 1;
        }
        std::vector<std::string> expected;
        for (const char* signature : c.expected) expected.push_back(std::string(signature) + " {");
        EXPECT_EQ(headers, expected);
        if (!library.empty()) {
            EXPECT_EQ(library.back(), '\n');
        }
    }
}

// Code texts are frozen with the source; set_source freezes a fresh stage.
TEST_F(ShaderSourceTest, GeneratedOrGivenSourceIsFrozen) {
    ShaderProgram program;
    auto* vertex = new ShaderVertex(&context_45, "", "", "");
    auto* fragment = new ShaderFragment(&context_45, "");
    program.add_vertex_shader(vertex);
    program.add_fragment_shader(fragment);

    fragment->set_source("#version 450\nvoid main(void) {}\n");
    program.generate_shaders();
    EXPECT_EQ(fragment->source, "#version 450\nvoid main(void) {}\n");
    EXPECT_TRUE(checks().empty());

    vertex->set_code_eye("point_size = 2.0;\n");
    fragment->set_code_main("\tCOLOR(0) = color;\n");
    EXPECT_EQ(vertex->code_eye, "");
    EXPECT_EQ(vertex->source, golden::BASIC_VERTEX);
    EXPECT_EQ(checks(), (std::vector<std::string>{"Cannot set string; shader is already generated!",
                                                  "Cannot set string; shader is already generated!"}));

    clear_checks();
    fragment->generate();
    EXPECT_EQ(checks(), std::vector<std::string>{"Cannot generate shader; shader is already generated!"});
}

// Misuse is reported and never dereferences the missing parent or context.
TEST_F(ShaderSourceTest, MissingParentOrContextIsReported) {
    ShaderFragment orphan(&context_45, "");
    orphan.generate();
    EXPECT_EQ(checks(), std::vector<std::string>{"Shader must be attached to a parent program to be generated."});
    EXPECT_NE(orphan.source.find("in vec4 _color;vec4 color;"), std::string::npos);

    clear_checks();
    orphan.attach();
    orphan.detach();
    EXPECT_EQ(checks(), (std::vector<std::string>{"Cannot attach shader to nullptr parent!",
                                                  "Cannot detach shader from nullptr parent!"}));

    clear_checks();
    ShaderProgram program;
    auto* vertex = new ShaderVertex(nullptr, "", "", "");
    program.add_vertex_shader(vertex);
    program.generate_shaders();
    EXPECT_EQ(checks(), (std::vector<std::string>{"Cannot create shader; context is null!", "Implementation error!"}));
    EXPECT_EQ(vertex->source.substr(0, 10), "#version \n");
    EXPECT_NE(vertex->source.find("#define ATTR attribute\n"), std::string::npos);
}

// compile hands exactly the source to GL; its preconditions are reported in order.
TEST_F(ShaderSourceTest, CompileReportsItsPreconditions) {
    ShaderProgram program;
    auto* vertex = new ShaderVertex(&context_45, "", "", "");
    auto* fragment = new ShaderFragment(&context_45, "");
    program.add_vertex_shader(vertex);
    program.add_fragment_shader(fragment);

    vertex->compile();  // not generated: empty source, no last character to test
    EXPECT_EQ(checks(), (std::vector<std::string>{"Cannot compile shader; shader source is not generated!",
                                                  "Implementation error: shader source empty!"}));
    clear_checks();

    fragment->set_source("void main(void) {}");
    fragment->compile();
    EXPECT_EQ(checks(), std::vector<std::string>{"Each shader element should end with a newline character."});
    EXPECT_TRUE(fragment->compiled);
    ASSERT_EQ(GLStub::sources().size(), 2u);
    EXPECT_EQ(GLStub::sources()[1], "void main(void) {}");

    clear_checks();
    ShaderFragment empty_given(&context_45, "");
    empty_given.set_source("");
    EXPECT_EQ(checks(), std::vector<std::string>{"Shader source must not be empty!"});
    EXPECT_TRUE(empty_given.generated);
}
