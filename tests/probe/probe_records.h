// Small helpers the test plug-in's record tables share.
#ifndef TAVORA_TESTS_PROBE_RECORDS_H
#define TAVORA_TESTS_PROBE_RECORDS_H

#include <cstddef>
#include <cstdint>

#include "tavi_types.h"

template <class F>
TAVIfunction Fn(F* function) {
    return reinterpret_cast<TAVIfunction>(function);
}

template <class T, size_t N>
constexpr uint32_t CountOf(T (&)[N]) {
    return N;
}

#endif
