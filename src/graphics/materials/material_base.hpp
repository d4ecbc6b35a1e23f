#pragma once

#include <string>
#include <utility>
#include <vector>

#include "graphics/materials/material_attachment.hpp"
#include "math/math.hpp"

namespace Orvel::Materials {

// Surface constants of the Blinn lighting model. The field names and order follow the GLSL
// structure Material2D that every generated shader declares.
class MaterialBase {
public:
    MaterialBase(int kind, const std::string& name);
    // Deletes the attachments whose owned flag is set, in array order.
    virtual ~MaterialBase();
    MaterialBase(const MaterialBase&) = delete;
    MaterialBase& operator=(const MaterialBase&) = delete;

    int kind;
    std::string name;
    Vec3f ambient{0.0f, 0.0f, 0.0f};
    Vec3f refl_diff{1.0f, 1.0f, 1.0f};
    Vec3f refl_spec{1.0f, 1.0f, 1.0f};
    float refl_exp = 128.0f;
    // (attachment, owned) pairs.
    std::vector<std::pair<MaterialAttachment*, bool>> attachments;
};

}  // namespace Orvel::Materials
