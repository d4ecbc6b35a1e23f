#include "graphics/materials/material_base.hpp"

namespace Orvel::Materials {

MaterialBase::MaterialBase(int kind_, const std::string& name_) : kind(kind_), name(name_) {}

MaterialBase::~MaterialBase() {
    for (auto& [attachment, owned] : attachments)
        if (owned) delete attachment;
}

}  // namespace Orvel::Materials
