#pragma once

#include <cstdint>

namespace Sarn::Flags {

// Common base of the typed bit sets. The classes derived from it add nothing; they exist so
// that window-style bits and button bits cannot be mixed up.
class InternalFlagBase {
public:
    explicit InternalFlagBase(std::uint32_t bits = 0) : value(bits) {}
    virtual ~InternalFlagBase() = default;
    InternalFlagBase(const InternalFlagBase&) = default;
    InternalFlagBase& operator=(const InternalFlagBase&) = default;

    explicit operator bool() const { return value != 0; }

    std::uint32_t value = 0;
};

class Style : public InternalFlagBase {
public:
    explicit Style(std::uint32_t bits = 0) : InternalFlagBase(bits) {}
    Style operator|(const Style& other) const { return Style(value | other.value); }
    Style operator&(const Style& other) const { return Style(value & other.value); }
};

class Button : public InternalFlagBase {
public:
    explicit Button(std::uint32_t bits = 0) : InternalFlagBase(bits) {}
    Button operator|(const Button& other) const { return Button(value | other.value); }
    Button operator&(const Button& other) const { return Button(value & other.value); }
};

inline const Style STYLE_NONE{0};
inline const Style STYLE_BORDER{1};
inline const Style STYLE_TOOL{2};
inline const Style STYLE_RESIZABLE{4};
inline const Style STYLE_TITLED{8};

inline const Button BUTTON_NONE{0};
inline const Button BUTTON_MINIMIZE{1};
inline const Button BUTTON_MAXIMIZE{2};
inline const Button BUTTON_CLOSE{4};

}  // namespace Sarn::Flags
