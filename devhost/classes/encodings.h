// The text encodings the host converts between, with every name they go by:
// the internet name the Text services take, the name shown to people, and the
// converter's own.
#ifndef TAVORA_DEVHOST_CLASSES_ENCODINGS_H
#define TAVORA_DEVHOST_CLASSES_ENCODINGS_H

#include <cstdint>
#include <string_view>

namespace tavhost {

struct EncodingInfo {
    uint32_t code;
    const char* internetName;  // null for "no encoding", which Text cannot name
    const char* shownName;
    const char* iconvName;     // wide encodings in the machine's own byte order
};

// Every encoding, in the order the tool lists them.
extern const EncodingInfo kEncodings[];
extern const size_t kEncodingCount;

const EncodingInfo* EncodingByCode(uint32_t code);
// By internet name ("utf-8", "macintosh"), without regard to letter case.
const EncodingInfo* EncodingByInternetName(std::string_view name);
// By any of its names, ignoring case, '-', '_' and spaces: "utf8", "Latin-1",
// "ISO-8859-1" and "none" all name one.
const EncodingInfo* EncodingByAnyName(std::string_view name);

}  // namespace tavhost

#endif
