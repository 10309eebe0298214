// Text values of the host: Unicode text kept as UTF-8, reference-counted in
// the ledger like strings.
#ifndef TAVORA_DEVHOST_CLASSES_TEXT_H
#define TAVORA_DEVHOST_CLASSES_TEXT_H

#include <string>
#include <string_view>

#include "tavi_host.h"

namespace tavhost {

// A Text value the caller owns until it releases it.
RuntimeText* NewText(std::string_view utf8);
std::string TextUTF8(RuntimeText* text);

}  // namespace tavhost

#endif
