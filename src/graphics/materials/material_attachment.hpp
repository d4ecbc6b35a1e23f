#pragma once

namespace Orvel::Materials {

// Base of anything that can be attached to a material; deleted through this base when the
// material owns it.
class MaterialAttachment {
public:
    virtual ~MaterialAttachment() = default;
};

}  // namespace Orvel::Materials
