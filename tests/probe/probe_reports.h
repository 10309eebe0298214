// What the test plug-in reports about the views it makes, copied out before
// the views go. Plug-in and tests are built by the same compiler into one
// process, so these cross between them as they are.
#ifndef TAVORA_TESTS_PROBE_REPORTS_H
#define TAVORA_TESTS_PROBE_REPORTS_H

#include <cstdint>
#include <string>

struct ProbeTextView {
    std::string bytes;        // the view's units, as bytes in native order
    int32_t length = -1;      // in units, as the Length getter answers
    uintptr_t address = 0;    // as the getter answered
    bool nil = false;         // the Nil getter answered null
    bool terminated = false;  // a zero unit follows the view
    bool stable = false;      // a second call answered the same address
    bool asciiOnly = false;
    bool failed = false;
};

struct ProbePString {
    std::string buffer;       // the length byte, the bytes and the zero bytes up to length + 8
    int length = -1;
    bool hasBuffer = false;
};

// An editor as the picture layer bound it.
struct ProbeEditorReport {
    bool bound = false;
    int32_t pixelFormat = -1;
    int32_t width = 0, height = 0, rowBytes = 0, bytesPerPixel = 0;
    bool hasAlpha = false;
    bool rowPastEndIsRowZero = false;     // GetRow(height) and beyond
    bool addPixelRowWrapsToZero = false;  // AddPixelRow after the last row
    bool rowsContiguous = false;          // row r at base + r * rowBytes for every r
    bool rowsFromTable = false;           // row r at the image's row-table entry r for every r
    bool spareRowZero = false;            // own buffer: the row after the last is all zero
    size_t bufferBytes = 0;               // own buffer: what the allocator holds for it
    uint32_t firstPixel = 0;              // the unpacked channels of pixel (0, 0)
};

#endif
