// Opening a run-time library under the first of several names that works.
#ifndef TAVORA_PICTURE_LIBRARY_SEARCH_H
#define TAVORA_PICTURE_LIBRARY_SEARCH_H

#include "dlfcn_baseline.h"

#include <cstddef>

// The first library of `names` that opens, or null.
template <size_t N>
void* OpenFirstLibrary(const char* const (&names)[N]) {
    for (const char* name : names)
        if (void* library = dlopen(name, RTLD_NOW)) return library;
    return nullptr;
}

// One symbol of an open library into a typed pointer; stays null when the
// library did not open or lacks it.
template <class Fn>
bool ResolveInto(void* library, const char* name, Fn& slot) {
    if (library) slot = reinterpret_cast<Fn>(dlsym(library, name));
    return slot != nullptr;
}

#endif
