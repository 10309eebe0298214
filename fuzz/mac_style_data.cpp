// Mac style data of any bytes, over a text of any length: the runs are the
// whole records the count asks for and the data holds, their fields within
// their 16-bit and 8-bit ranges, and every run's text inside the text,
// reaching to where the next run starts or, for the last, to the text's end.
#include "style_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::StyleInput in(data, size);
    const auto runs = styledata::DecodeMacStyleData(in.styles(), in.length, in.textLength);

    size_t expected = 0;
    if (in.length >= 22) {
        const int16_t count = static_cast<int16_t>(in.styles()[0] | in.styles()[1] << 8);
        if (count > 0) expected = std::min(static_cast<size_t>(count), (in.length - 2) / 20);
    }
    FUZZ_CHECK(runs.size() == expected);

    for (size_t i = 0; i < runs.size(); ++i) {
        const styledata::StyleRun& run = runs[i];
        for (int32_t field : {run.textHeight, run.fontID, run.textSize, run.red, run.green, run.blue}) {
            fuzz::CheckComponent(field);
        }
        FUZZ_CHECK(run.style >= 0 && run.style <= 0xFF);
        fuzz::CheckFace(run, 7);
        FUZZ_CHECK(run.textColor == styledata::TextColorOf(run.red, run.green, run.blue));
        FUZZ_CHECK(run.textColor >= 0 && run.textColor <= 0xFFFFFF);
        FUZZ_CHECK(!run.colorAvailable && !run.fontAvailable && run.fontNameLength == 0);
        if (!run.hasText) {
            FUZZ_CHECK(run.textLength == 0);
            continue;
        }
        FUZZ_CHECK(in.textLength != 0);
        FUZZ_CHECK(run.textStart == static_cast<size_t>(run.textOffset));
        FUZZ_CHECK(run.textStart <= in.textLength && run.textLength <= in.textLength - run.textStart);
        const size_t end = i + 1 < runs.size() ? static_cast<size_t>(runs[i + 1].textOffset) : in.textLength;
        FUZZ_CHECK(run.textStart + run.textLength == end);
    }
    return 0;
}
