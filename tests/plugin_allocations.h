// A plug-in's own allocations, counted and refused on demand: the library's
// imports of malloc, calloc, realloc, strdup and operator new are pointed at
// counting wrappers, in that copy of the library only, so what the host, GTK
// or the test allocate is never touched. Refused, malloc and its kin answer
// null and operator new throws std::bad_alloc, as when memory runs out.
#ifndef TAVORA_TESTS_PLUGIN_ALLOCATIONS_H
#define TAVORA_TESTS_PLUGIN_ALLOCATIONS_H

#include <cstdint>
#include <string>

namespace tavtest {

// Points the imports of the library behind a dlopen handle at the wrappers;
// false (with the reason) when its dynamic section cannot be read.
bool WatchPluginAllocations(void* handle, std::string* error);

// Counted from this call on, while counting is on: the `nth` allocation the
// watched libraries make is refused, and with `andAfter` every one after it
// too. 0 only counts.
void FailPluginAllocations(uint64_t nth, bool andAfter);
// Counting runs only while on, as over one call of the invoke layer.
void CountPluginAllocations(bool on);
uint64_t PluginAllocationsCounted();
uint64_t PluginAllocationsRefused();

}  // namespace tavtest

#endif
