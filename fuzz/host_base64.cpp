// DecodeBase64 through the host; round trip through EncodeBase64 at 76 columns.
#include "host_decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto decode = fuzz::StartedMember<fuzz::Decode>("libTWNetCodecs", "DecodeBase64", 2);
    static const auto encode = fuzz::StartedMember<fuzz::EncodeWrapped>("libTWNetCodecs", "EncodeBase64", 2);
    return fuzz::DecodeAndBack(decode, [](TAVIstringStruct* s) { return encode(s, 76); }, data, size);
}
