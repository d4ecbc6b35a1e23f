#pragma once

#include <string>

#include "graphics/materials/material_base.hpp"

namespace Orvel::Materials {

// The material of surfaces; kind 0.
class Material2D : public MaterialBase {
public:
    explicit Material2D(const std::string& name);
    ~Material2D() override;

    bool two_sided = false;
};

}  // namespace Orvel::Materials
