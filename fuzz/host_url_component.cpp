// DecodeURLComponent through the host; round trip through EncodeURLComponent.
#include "host_decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The lookups sit in statics, so they run for the first input alone, and each later input
    // reuses the same two results.
    static const auto decode = fuzz::StartedMember<fuzz::Decode>("libTWNetCodecs", "DecodeURLComponent", 2);
    static const auto encode = fuzz::StartedMember<fuzz::Encode>("libTWNetCodecs", "EncodeURLComponent", 1);
    return fuzz::DecodeAndBack(decode, encode, data, size);
}
