#include "graphics/materials/material_2d.hpp"

namespace Orvel::Materials {

Material2D::Material2D(const std::string& name_) : MaterialBase(0, name_) {}

Material2D::~Material2D() = default;

}  // namespace Orvel::Materials
