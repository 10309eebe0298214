/*
 * Counts, and on demand refuses, the allocations made by one plug-in library by pointing its
 * imports of the C allocators and operator new at the wrappers in this file.
 * WatchPluginAllocations hands the wrapper table to RebindPluginImports, which saves each slot's
 * first target into the matching g* pointer and then points the slot at the Counted* wrapper. Each
 * wrapper asks Refuse, which reads and updates the single gCounting record, and otherwise forwards
 * to the saved target. Tests call WatchPluginAllocations once after loading the plug-in. They then
 * call FailPluginAllocations to reset the tallies and choose what to refuse, and
 * CountPluginAllocations to switch counting on around the calls they watch.
 */
#include "plugin_allocations.h"

#include <new>

#include "plugin_imports.h"

namespace tavtest {

namespace {

// A single record read by every wrapper and by the public calls, so the counts of all watched
// libraries add up together.
struct Counting {
    bool on = false;
    uint64_t counted = 0;
    uint64_t refused = 0;
    uint64_t failAt = 0;  // 0: none
    // With andAfter, every allocation from the failAt-th one onward is refused, not only that one.
    bool andAfter = false;
};
Counting gCounting;

// Counts one allocation and decides whether to refuse it; while counting is off, nothing is
// counted and nothing is refused. Example: with failAt 3 and andAfter false, only the call that
// brings counted to 3 is refused; with andAfter true, the calls that bring it to 3, 4, 5 and so on
// are refused.
bool Refuse() {
    if (!gCounting.on) return false;
    ++gCounting.counted;
    const bool refuse = gCounting.failAt != 0 && (gCounting.andAfter ? gCounting.counted >= gCounting.failAt
                                                                      : gCounting.counted == gCounting.failAt);
    if (refuse) ++gCounting.refused;
    return refuse;
}

// What the imports were bound to before the wrappers took their place: the
// allocator of the process (the sanitizer's, in a sanitized build).
using MallocFn = void* (*)(size_t);
using CallocFn = void* (*)(size_t, size_t);
using ReallocFn = void* (*)(void*, size_t);
using StrdupFn = char* (*)(const char*);
using NewFn = void* (*)(size_t);
using NothrowNewFn = void* (*)(size_t, const std::nothrow_t&);
// RebindPluginImports sets each of these before it redirects the slot, so a wrapper reached
// through a rebound slot finds its target already filled in.
MallocFn gMalloc;
CallocFn gCalloc;
ReallocFn gRealloc;
StrdupFn gStrdup;
NewFn gNew, gNewArray;
NothrowNewFn gNothrowNew, gNothrowNewArray;

void* CountedMalloc(size_t n) { return Refuse() ? nullptr : gMalloc(n); }
void* CountedCalloc(size_t count, size_t n) { return Refuse() ? nullptr : gCalloc(count, n); }
void* CountedRealloc(void* p, size_t n) { return Refuse() ? nullptr : gRealloc(p, n); }
char* CountedStrdup(const char* s) { return Refuse() ? nullptr : gStrdup(s); }
void* CountedNew(size_t n) {
    // Operator new may not return null, so a refusal throws as a real out-of-memory would; the
    // nothrow forms below answer null instead.
    if (Refuse()) throw std::bad_alloc();
    return gNew(n);
}
void* CountedNewArray(size_t n) {
    if (Refuse()) throw std::bad_alloc();
    return gNewArray(n);
}
void* CountedNothrowNew(size_t n, const std::nothrow_t& tag) { return Refuse() ? nullptr : gNothrowNew(n, tag); }
void* CountedNothrowNewArray(size_t n, const std::nothrow_t& tag) {
    return Refuse() ? nullptr : gNothrowNewArray(n, tag);
}

// Each entry pairs a symbol name, as the dynamic symbol table spells it, with the pointer that
// receives its old target and the wrapper to install in its place.
const ImportRebinding kWrappers[] = {
    {"malloc", reinterpret_cast<void**>(&gMalloc), reinterpret_cast<void*>(&CountedMalloc)},
    {"calloc", reinterpret_cast<void**>(&gCalloc), reinterpret_cast<void*>(&CountedCalloc)},
    {"realloc", reinterpret_cast<void**>(&gRealloc), reinterpret_cast<void*>(&CountedRealloc)},
    {"strdup", reinterpret_cast<void**>(&gStrdup), reinterpret_cast<void*>(&CountedStrdup)},
    {"_Znwj", reinterpret_cast<void**>(&gNew), reinterpret_cast<void*>(&CountedNew)},
    {"_Znaj", reinterpret_cast<void**>(&gNewArray), reinterpret_cast<void*>(&CountedNewArray)},
    {"_ZnwjRKSt9nothrow_t", reinterpret_cast<void**>(&gNothrowNew), reinterpret_cast<void*>(&CountedNothrowNew)},
    {"_ZnajRKSt9nothrow_t", reinterpret_cast<void**>(&gNothrowNewArray),
     reinterpret_cast<void*>(&CountedNothrowNewArray)},
};

}  // namespace

bool WatchPluginAllocations(void* handle, std::string* error) {
    return RebindPluginImports(handle, kWrappers, sizeof kWrappers / sizeof kWrappers[0], error);
}

// Resets both tallies as well, so `nth` counts from this call and the counts left by earlier tests
// are gone.
void FailPluginAllocations(uint64_t nth, bool andAfter) {
    gCounting.counted = 0;
    gCounting.refused = 0;
    gCounting.failAt = nth;
    gCounting.andAfter = andAfter;
}

void CountPluginAllocations(bool on) { gCounting.on = on; }
uint64_t PluginAllocationsCounted() { return gCounting.counted; }
uint64_t PluginAllocationsRefused() { return gCounting.refused; }

}  // namespace tavtest
