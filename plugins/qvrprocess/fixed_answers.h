// Members that have no meaning on this system keep their declarations, so
// that programs stay portable, and answer a fixed value whatever they are
// given. Each is instantiated with the parameter types its declaration
// gives, so the host calls it exactly as it calls a working member.
#ifndef TAVORA_QVRPROCESS_FIXED_ANSWERS_H
#define TAVORA_QVRPROCESS_FIXED_ANSWERS_H

#include <cstdint>

template <class... Parameters>
void NoEffect(Parameters...) {}

template <class... Parameters>
bool False(Parameters...) {
    return false;
}

template <class... Parameters>
int32_t Zero(Parameters...) {
    return 0;
}

template <class... Parameters>
int32_t MinusOne(Parameters...) {
    return -1;
}

// Times that cannot be told.
template <class... Parameters>
double NoTime(Parameters...) {
    return -1.0;
}

// No string, object or array: the host's nil, which a program reads as an
// empty string.
template <class Value, class... Parameters>
Value* Nil(Parameters...) {
    return nullptr;
}

#endif
