// The check of the fuzz targets: a failed one is a finding, and libFuzzer
// keeps the input that caused it.
#ifndef TAVORA_FUZZ_CHECK_H
#define TAVORA_FUZZ_CHECK_H

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

#endif
