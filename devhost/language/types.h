// The host language's value types, by the names declarations give them: how a
// value of each is stored and how wide it is. Any other name is a class, whose
// values are object references.
#ifndef TAVORA_DEVHOST_LANGUAGE_TYPES_H
#define TAVORA_DEVHOST_LANGUAGE_TYPES_H

#include <string_view>

namespace tavhost {

enum class TypeCategory {
    Void,      // no value: a method without a result
    Signed,
    Unsigned,
    Real,
    Boolean,   // one byte, as a C++ bool
    Colour,    // 32 bits, &cRRGGBB
    Currency,  // a 64-bit integer scaled by 10,000
    Pointer,
    String,    // a host string reference
    Text,      // a host Text reference
    Object,    // an object reference of a class
};

struct HostType {
    std::string_view name;  // lower case, as the table matches it
    TypeCategory category;
    unsigned size;          // bytes of a value
};

// The type a declaration names, matched without regard to letter case; the
// empty name is Void, and any name that is not a value type is Object.
const HostType& TypeNamed(std::string_view name);

}  // namespace tavhost

#endif
