#include "graphics/shading/builtin_programs.hpp"

#include <cstdio>
#include <map>
#include <string>

#include "base/check.hpp"
#include "graphics/shading/shader_fragment.hpp"
#include "graphics/shading/shader_program.hpp"
#include "graphics/shading/shader_vertex.hpp"
#include "platform/context.hpp"

namespace Orvel::Shading {

namespace {

// Built-in programs by name, owned; exists between Orvel::init and Orvel::deinit.
std::map<std::string, ShaderProgram*>* builtin_registry = nullptr;

// 1 - depth as a 24-bit number spread over red, green and blue (Orvel::Matrices::read_depth
// reads it back in the browser build).
constexpr const char* DEPTH_AS_COLOR =
    "\tfloat n = floor((1.0 - gl_FragCoord.z) * 16777215.0 + 0.5);\n"
    "\tCOLOR(0) = vec4(floor(n / 65536.0), mod(floor(n / 256.0), 256.0), mod(n, 256.0), 255.0) / 255.0;\n";

}  // namespace

void create_builtin_registry() {
    if (builtin_registry == nullptr) builtin_registry = new std::map<std::string, ShaderProgram*>;
}

void destroy_builtin_registry() {
    if (builtin_registry == nullptr) return;
    for (auto& entry : *builtin_registry) delete entry.second;
    delete builtin_registry;
    builtin_registry = nullptr;
}

ShaderProgram* get_program_nop(const Sarn::Context* context) {
    check(builtin_registry != nullptr, "Cannot get built-in program; the registry does not exist!");
    if (builtin_registry == nullptr) return nullptr;

    const auto found = builtin_registry->find("nop");
    if (found != builtin_registry->end()) return found->second;

    auto* program = new ShaderProgram;
    program->add_vertex_shader(new ShaderVertex(context, "", "", ""));
    if (context != nullptr && context->gl_es) program->add_fragment_shader(new ShaderFragment(context, DEPTH_AS_COLOR));
    build_builtin(program);
    (*builtin_registry)["nop"] = program;
    return program;
}

void build_builtin(ShaderProgram* program) {
    program->generate_shaders();
    program->compile_shaders();
    std::printf("Builtin shader compile:\n%s\n", program->get_compile_log().c_str());
    program->link();
    std::printf("Builtin shader link:\n%s\n", program->get_link_log().c_str());
}

}  // namespace Orvel::Shading
