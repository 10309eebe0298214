// The host class "TextEncoding": an encoding a program can name, with its
// code in the property "Code".
#ifndef TAVORA_DEVHOST_CLASSES_TEXTENCODINGS_H
#define TAVORA_DEVHOST_CLASSES_TEXTENCODINGS_H

#include <cstdint>

#include "tavi_host.h"

namespace tavhost {

inline constexpr char kTextEncodingClassName[] = "TextEncoding";

// A TextEncoding object the caller owns until it releases it.
TAVIobjectStruct* NewTextEncoding(uint32_t code);

}  // namespace tavhost

#endif
