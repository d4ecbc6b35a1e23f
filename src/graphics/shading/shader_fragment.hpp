#pragma once

#include <string>

#include "graphics/shading/shader_base.hpp"

namespace Orvel::Shading {

// The fragment stage: receives the standard variables under the vertex stage's names,
// renormalises directions, and runs code_main, which writes COLOR(i) and DEPTH. Naming a
// function of the GLSL library in code_main pulls its group into the source.
class ShaderFragment : public ShaderBase {
public:
    ShaderFragment(const Sarn::Context* context, const std::string& code_main);

    int get_max_uniform_components() const override;
    int get_max_varying_components() const override;
    void generate() override;

    void set_code_main(const std::string& text);

    std::string code_main;
};

}  // namespace Orvel::Shading
