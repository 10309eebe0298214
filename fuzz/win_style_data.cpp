// Windows style data of any bytes, over a text of any length: the runs'
// records, laid end to end, lie inside the data and leave at most one record
// cut short after them; every font name lies inside the data, every run k
// covers byte k of the text when there is one; and the data without its last
// byte decodes to the same runs but at most the last.
#include <algorithm>

#include "style_input.h"

namespace {

size_t RecordSize(const styledata::StyleRun& run) {
    return 2 + (run.fontAvailable ? 1 + run.fontNameLength : 0) + (run.colorAvailable ? 3 : 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::StyleInput in(data, size);
    const auto runs = styledata::DecodeWinStyleData(in.styles(), in.length, in.textLength);

    size_t at = 0;
    for (size_t k = 0; k < runs.size(); ++k) {
        const styledata::StyleRun& run = runs[k];
        FUZZ_CHECK(run.style == (in.styles()[at] & 7));
        fuzz::CheckFace(run, 3);
        FUZZ_CHECK(run.fontAvailable == ((in.styles()[at] & 0x08) != 0));
        FUZZ_CHECK(run.colorAvailable == ((in.styles()[at] & 0x10) != 0));
        if (run.fontAvailable) {
            FUZZ_CHECK(run.fontNameOffset == at + 2 && run.fontNameLength <= in.length - run.fontNameOffset);
        } else {
            FUZZ_CHECK(run.fontNameOffset == 0 && run.fontNameLength == 0);
        }
        for (int32_t c : {run.red, run.green, run.blue}) {
            fuzz::CheckComponent(c);
            FUZZ_CHECK(c % 257 == 0 && (run.colorAvailable || c == 0));
        }
        FUZZ_CHECK(run.textColor == 0 && run.textSize >= 0 && run.textSize <= 0xFF);
        FUZZ_CHECK(run.textOffset == 0 && run.textHeight == 0 && run.fontID == 0);
        FUZZ_CHECK(run.hasText == (k < in.textLength));
        FUZZ_CHECK(run.hasText ? run.textStart == k && run.textLength == 1 : run.textStart == 0 && run.textLength == 0);
        at += RecordSize(run);
        FUZZ_CHECK(at <= in.length);
    }
    // What is left is one record cut short: its flags byte and less than the
    // record those flags ask for.
    if (at < in.length) {
        const uint8_t flags = in.styles()[at];
        const size_t rest = in.length - at;
        const size_t fixed = 2 + (flags & 0x10 ? 3 : 0);
        if (flags & 0x08) {
            FUZZ_CHECK(rest < 2 || rest < fixed + 1 + in.styles()[at + 1]);
        } else {
            FUZZ_CHECK(rest < fixed);
        }
    }

    if (in.length != 0) {
        const auto shorter = styledata::DecodeWinStyleData(in.styles(), in.length - 1, in.textLength);
        FUZZ_CHECK(shorter.size() <= runs.size() && shorter.size() + 1 >= runs.size());
        FUZZ_CHECK(std::equal(shorter.begin(), shorter.end(), runs.begin()));
    }
    return 0;
}
