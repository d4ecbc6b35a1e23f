#pragma once

#include <cstdint>

#include "graphics/objects/object_base.hpp"

namespace Orvel::Objects {

// An object with one mesh, "[RawMesh]", and one material, "[RawMaterial]", filled index by
// index by its user.
class ObjectRaw : public ObjectBase {
public:
    ObjectRaw(int vertices_to_reserve, int faces_to_reserve, int vertices_per_face, bool stripped);
    ~ObjectRaw() override;

    // Appends an index to "[RawMesh]"; reports when its reservation is already full.
    void add_index(std::uint32_t index);
};

}  // namespace Orvel::Objects
