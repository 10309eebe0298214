// DecodeQuotedPrintable through the host; round trip through EncodeQuotedPrintable.
#include "host_decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Both statics are initialized on the first input only, so the two members are looked up once
    // and reused for every later input.
    static const auto decode = fuzz::StartedMember<fuzz::Decode>("libTWNetCodecs", "DecodeQuotedPrintable", 2);
    static const auto encode = fuzz::StartedMember<fuzz::Encode>("libTWNetCodecs", "EncodeQuotedPrintable", 1);
    return fuzz::DecodeAndBack(decode, encode, data, size);
}
