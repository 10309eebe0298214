// The three decoders of libTWNetCodecs through their registered entry points
// in the development host: any bytes decoded; and the decoded bytes, encoded
// and decoded again, come back.
#ifndef TAVORA_FUZZ_HOST_DECODERS_H
#define TAVORA_FUZZ_HOST_DECODERS_H

#include "host_path.h"

namespace fuzz {

using Decode = TAVIstringStruct* (*)(TAVIstringStruct*, TAVIobjectStruct*);
using Encode = TAVIstringStruct* (*)(TAVIstringStruct*);
using EncodeWrapped = TAVIstringStruct* (*)(TAVIstringStruct*, int32_t);

// `encode` makes the encoded string of a host string.
template <class EncodeFn>
int DecodeAndBack(Decode decode, EncodeFn encode, const uint8_t* data, size_t size) {
    const uint64_t mark = LedgerMark();
    {
        Values values;
        TAVIstringStruct* in = values.String(std::string_view(reinterpret_cast<const char*>(data), size));
        TAVIstringStruct* out = values.Keep(decode(in, nullptr));
        if (out) {
            TAVIstringStruct* again = values.Keep(decode(values.Keep(encode(out)), nullptr));
            FUZZ_CHECK(again && tavhost::Bytes(again) == tavhost::Bytes(out));
        }
    }
    CheckLedgerSince(mark);
    return 0;
}

}  // namespace fuzz

#endif
