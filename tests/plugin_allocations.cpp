#include "plugin_allocations.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace tavtest {

namespace {

struct Counting {
    bool on = false;
    uint64_t counted = 0;
    uint64_t refused = 0;
    uint64_t failAt = 0;  // 0: none
    bool andAfter = false;
};
Counting gCounting;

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

struct Wrapper {
    const char* symbol;
    void** original;
    void* counted;
};
const Wrapper kWrappers[] = {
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

// Rebinds the slots of one relocation table whose symbols are wrapped.
void Rebind(const link_map* library, const Elf32_Rel* relocations, size_t bytes, const Elf32_Sym* symbols,
            const char* names) {
    const long page = sysconf(_SC_PAGESIZE);
    for (size_t i = 0; i < bytes / sizeof(Elf32_Rel); ++i) {
        const Elf32_Rel& r = relocations[i];
        const unsigned type = ELF32_R_TYPE(r.r_info);
        if (type != R_386_JMP_SLOT && type != R_386_GLOB_DAT) continue;
        const char* name = names + symbols[ELF32_R_SYM(r.r_info)].st_name;
        for (const Wrapper& w : kWrappers) {
            if (std::strcmp(name, w.symbol) != 0) continue;
            void** slot = reinterpret_cast<void**>(library->l_addr + r.r_offset);
            if (*slot == w.counted) break;
            if (!*w.original) *w.original = *slot;
            // The slots lie in the part the loader made read-only after binding.
            const uintptr_t start = reinterpret_cast<uintptr_t>(slot) & ~uintptr_t(page - 1);
            mprotect(reinterpret_cast<void*>(start), size_t(page), PROT_READ | PROT_WRITE);
            *slot = w.counted;
            break;
        }
    }
}

}  // namespace

bool WatchPluginAllocations(void* handle, std::string* error) {
    link_map* library = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &library) != 0 || !library) {
        if (error) *error = dlerror();
        return false;
    }
    // The loader has already relocated the pointers in the dynamic section.
    const auto address = [&](Elf32_Addr value) {
        return value < library->l_addr ? value + library->l_addr : value;
    };
    const Elf32_Sym* symbols = nullptr;
    const char* names = nullptr;
    const Elf32_Rel *plt = nullptr, *data = nullptr;
    size_t pltBytes = 0, dataBytes = 0;
    for (const Elf32_Dyn* d = library->l_ld; d->d_tag != DT_NULL; ++d) {
        switch (d->d_tag) {
        case DT_SYMTAB: symbols = reinterpret_cast<const Elf32_Sym*>(address(d->d_un.d_ptr)); break;
        case DT_STRTAB: names = reinterpret_cast<const char*>(address(d->d_un.d_ptr)); break;
        case DT_JMPREL: plt = reinterpret_cast<const Elf32_Rel*>(address(d->d_un.d_ptr)); break;
        case DT_PLTRELSZ: pltBytes = d->d_un.d_val; break;
        case DT_REL: data = reinterpret_cast<const Elf32_Rel*>(address(d->d_un.d_ptr)); break;
        case DT_RELSZ: dataBytes = d->d_un.d_val; break;
        }
    }
    if (!symbols || !names) {
        if (error) *error = "the library has no dynamic symbol table";
        return false;
    }
    if (plt) Rebind(library, plt, pltBytes, symbols, names);
    if (data) Rebind(library, data, dataBytes, symbols, names);
    return true;
}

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
