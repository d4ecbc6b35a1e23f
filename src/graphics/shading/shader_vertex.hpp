#pragma once

#include <string>

#include "graphics/shading/shader_base.hpp"

namespace Orvel::Shading {

// The vertex stage: computes the standard variables in object, world and eye space and hands
// them on. The three code texts run after the statements of their space and may change the
// values (code_eye may set point_size).
class ShaderVertex : public ShaderBase {
public:
    ShaderVertex(const Sarn::Context* context, const std::string& code_obj,
                 const std::string& code_wld, const std::string& code_eye);

    int get_max_uniform_components() const override;
    int get_max_varying_components() const override;
    void generate() override;

    void set_code_obj(const std::string& text);
    void set_code_wld(const std::string& text);
    void set_code_eye(const std::string& text);

    std::string code_obj;
    std::string code_wld;
    std::string code_eye;
};

}  // namespace Orvel::Shading
