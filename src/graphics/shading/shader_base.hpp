#pragma once

#include <string>
#include <vector>

#include "graphics/shading/shader_variable.hpp"

namespace Sarn {
class Context;
}

namespace Orvel::Shading {

class ShaderProgram;

// One programmable stage of a shader program. The source is generated around short code
// texts (or given whole with set_source), compiled once and attached to the parent program,
// which owns the stage. The context's GL version selects the GLSL dialect.
class ShaderBase {
public:
    virtual ~ShaderBase();
    ShaderBase(const ShaderBase&) = delete;
    ShaderBase& operator=(const ShaderBase&) = delete;

    // Driver limits for this stage (glGetIntegerv); need a current context.
    virtual int get_max_uniform_components() const = 0;
    virtual int get_max_varying_components() const = 0;

    // Freezes the stage with `text` as its whole source; nothing is generated around it.
    virtual void set_source(const std::string& text);
    // Builds the preamble: version line, structs, sampler/light/material uniforms. The stage
    // classes append their defines and body.
    virtual void generate();

    // Creates and compiles the GL shader object. A GLSL error still leaves the stage
    // compiled; it shows in the parent's compile log.
    void compile();
    // Deletes the GL shader object; the source stays generated.
    void decompile();
    void attach();
    void detach();

    // Appends every standard variable's text for (`section`, `space`) in this stage's form,
    // after the uniform matrix line when `section` is 0, then `newlines` newlines.
    void emit_variables(int section, int space, int newlines);

    std::string kind_name;
    std::string extra_text_1;
    int stage_type;
    std::string source;
    std::string extra_text_2;
    // Uniform arrays declared in the preamble; nothing in the demo sets them.
    int sampler_1d_count = 0;
    int sampler_2d_count = 0;
    int sampler_3d_count = 0;
    int sampler_cube_count = 0;
    int light_count = 0;
    int material_2d_count = 0;
    int material_3d_count = 0;
    unsigned int gl_shader = 0;
    bool generated = false;
    bool compiled = false;
    ShaderProgram* parent = nullptr;
    const Sarn::Context* context;
    std::vector<ShaderVariable> variables;

protected:
    ShaderBase(const Sarn::Context* context, int stage_type, const std::string& kind_name);

    // The OpenGL version of the context; -1 when there is none (reported at construction).
    int gl_major() const;
    int gl_minor() const;
    // Whether the parent program fills `slot`; false without a parent.
    bool parent_has_slot(int slot) const;
    // Reports and refuses a code text change once the source is frozen.
    bool can_set_code() const;
};

}  // namespace Orvel::Shading
