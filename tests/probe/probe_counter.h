// The instance data of the test plug-in's counting class, as the plug-in lays
// it out; the tests read it through the host's pointer to an instance's data.
#ifndef TAVORA_TESTS_PROBE_COUNTER_H
#define TAVORA_TESTS_PROBE_COUNTER_H

#include <cstdint>

#include "tavi_types.h"

constexpr uint32_t kCounterMagic = 0x51EDC0DE;

// The host reads and writes the fields that the property table marks for
// direct access; the others belong to the plug-in's functions.
struct CounterData {
    int32_t serial;             // the constructor's count when this instance was made
    int32_t level;
    double ratio;
    TAVIstringStruct* label;
    bool armed;
    int16_t small;
    int64_t big;
    TAVIobjectStruct* partner;
    TAVIstringStruct* title;
    void* self;                 // what the host answered the constructor for its data
    uint32_t magic;
};

#endif
