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

#endif
