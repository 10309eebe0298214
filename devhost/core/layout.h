// Words of host objects that plug-ins written for old hosts read directly (a
// memory block's size and data, an array's storage and bound). A host keeps
// only the layouts its own version has: the words of the others hold zero,
// and under AddressSanitizer reading them is reported wherever it can mark a
// word on its own, so a plug-in that takes the wrong path for its host is caught.
#ifndef TAVORA_DEVHOST_CORE_LAYOUT_H
#define TAVORA_DEVHOST_CORE_LAYOUT_H

#include <cstddef>

#include "core/host.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TAV_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define TAV_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define TAV_POISON(address, size) ((void)(address), (void)(size))
#define TAV_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace tavhost {

// The version the running host reports; 0.0 when it reports none.
inline double HostVersion() { return Host::Instance().config().version.value_or(0.0); }

// Writes a word of a layout the host has.
template <class T>
void KeepWord(T& word, T value) {
    TAV_UNPOISON(&word, sizeof word);
    word = value;
}

// Empties a word of a layout the host does not have.
template <class T>
void RetireWord(T& word) {
    TAV_UNPOISON(&word, sizeof word);
    word = T{};
    TAV_POISON(&word, sizeof word);
}

// Before memory holding retired words goes back to the allocator.
inline void UnpoisonWords(void* start, size_t size) { TAV_UNPOISON(start, size); }

}  // namespace tavhost

#endif
