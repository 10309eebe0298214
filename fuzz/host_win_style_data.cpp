// DecompileWinStyleDataQVR through the host.
#include "host_style_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::DecompileStyles("DecompileWinStyleDataQVR", data, size);
}
