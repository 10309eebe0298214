/*
 * Maps a declared type name to its storage category and byte width with a case-insensitive linear
 * scan of a fixed table; any name not in the table gets one shared Object entry.
 */
#include "language/types.h"

#include "language/names.h"

namespace tavhost {

namespace {

// Several names share one layout, such as integer and int32, or uint8 and byte. The empty name
// matches an empty return type, which gives Void.
constexpr HostType kValueTypes[] = {
    {"", TypeCategory::Void, 0},
    {"integer", TypeCategory::Signed, 4},    {"int32", TypeCategory::Signed, 4},
    {"int64", TypeCategory::Signed, 8},      {"int16", TypeCategory::Signed, 2},
    {"int8", TypeCategory::Signed, 1},       {"uinteger", TypeCategory::Unsigned, 4},
    {"uint32", TypeCategory::Unsigned, 4},   {"uint64", TypeCategory::Unsigned, 8},
    {"uint16", TypeCategory::Unsigned, 2},   {"uint8", TypeCategory::Unsigned, 1},
    {"byte", TypeCategory::Unsigned, 1},     {"double", TypeCategory::Real, 8},
    {"single", TypeCategory::Real, 4},       {"boolean", TypeCategory::Boolean, 1},
    {"color", TypeCategory::Colour, 4},      {"currency", TypeCategory::Currency, 8},
    {"ptr", TypeCategory::Pointer, 4},       {"string", TypeCategory::String, 4},
    {"text", TypeCategory::Text, 4},
    // The host's enumerations pass as Integers.
    {"fontunits", TypeCategory::Signed, 4},
};

constexpr HostType kObjectType{"object", TypeCategory::Object, 4};

}  // namespace

// Returns a reference to static storage that lives for the whole program; the first matching entry
// wins.
const HostType& TypeNamed(std::string_view name) {
    for (const HostType& type : kValueTypes)
        if (EqualsNoCase(type.name, name)) return type;
    return kObjectType;
}

}  // namespace tavhost
