// Both style decoders of qvrutil through their registered entry points in the
// development host. Input: the text's length in the first byte, the text's
// bytes after it (as many as there are), and the style data after the text.
// The answer is nil or a list of as many objects as it counts, each holding
// its run.
#ifndef TAVORA_FUZZ_HOST_STYLE_DATA_H
#define TAVORA_FUZZ_HOST_STYLE_DATA_H

#include <algorithm>

#include "classes/objects.h"
#include "host_path.h"

namespace fuzz {

using Decompile = TAVIobjectStruct* (*)(TAVIstringStruct*, TAVIstringStruct*);
using StyleAt = TAVIobjectStruct* (*)(TAVIobjectStruct*, int32_t);

inline int DecompileStyles(const char* name, const uint8_t* data, size_t size) {
    static const auto decompile = StartedMember<Decompile>("qvrutil", name, 2);
    if (size == 0) return 0;
    const size_t textLength = std::min<size_t>(data[0], size - 1);
    const uint64_t mark = LedgerMark();
    {
        Values values;
        TAVIstringStruct* text = values.String(std::string_view(reinterpret_cast<const char*>(data + 1), textLength),
                                               kTAVIEncodingUTF8);
        TAVIstringStruct* styles = values.String(
            std::string_view(reinterpret_cast<const char*>(data + 1 + textLength), size - 1 - textLength));
        if (TAVIobjectStruct* list = values.Keep(decompile(text, styles))) {
            int32_t count = 0;
            FUZZ_CHECK(tavhost::services::GetProperty<int32_t>(list, "Count", &count) && count > 0);
            static const TAVIfunction style = tavhost::services::LoadObjectMethod(list, "Style(index as integer) as StyleDataQVR");
            FUZZ_CHECK(style != nullptr);
            for (int32_t i = 1; i <= count; i += std::max(1, count / 8)) {
                TAVIobjectStruct* item = values.Keep(reinterpret_cast<StyleAt>(style)(list, i));
                FUZZ_CHECK(item != nullptr);
            }
        }
    }
    CheckLedgerSince(mark);
    return 0;
}

}  // namespace fuzz

#endif
