/*
 * Rewrites the GOT slots of one loaded 32-bit x86 library so that chosen imported symbols resolve
 * to replacement functions. RebindPluginImports gets the library's link_map through dlinfo and
 * walks its dynamic section for the symbol table, the string table and the two REL relocation
 * tables, passing each table to Rebind. Rebind matches each jump-slot or global-data relocation by
 * symbol name against the rebinding list, saves the slot's first value and writes the replacement.
 * Only the slots of that library change; other libraries keep their own bindings.
 */
#include "plugin_imports.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace tavtest {

namespace {

// Rebinds the slots of one relocation table whose symbols are wrapped.
void Rebind(const link_map* library, const Elf32_Rel* relocations, size_t bytes, const Elf32_Sym* symbols,
            const char* names, const ImportRebinding* rebindings, size_t count) {
    // The page size is needed because mprotect takes a page-aligned address, so the slot's address
    // is rounded down to its page.
    const long page = sysconf(_SC_PAGESIZE);
    for (size_t i = 0; i < bytes / sizeof(Elf32_Rel); ++i) {
        const Elf32_Rel& r = relocations[i];
        const unsigned type = ELF32_R_TYPE(r.r_info);
        // These two relocation kinds fill a whole slot with a symbol's address; every other kind
        // is passed over.
        if (type != R_386_JMP_SLOT && type != R_386_GLOB_DAT) continue;
        const char* name = names + symbols[ELF32_R_SYM(r.r_info)].st_name;
        for (const ImportRebinding* w = rebindings; w != rebindings + count; ++w) {
            if (std::strcmp(name, w->symbol) != 0) continue;
            // r_offset is relative to the load base, so l_addr turns it into the slot's address in
            // this process.
            void** slot = reinterpret_cast<void**>(library->l_addr + r.r_offset);
            // If the slot already holds the replacement, as on a second call for the same library,
            // nothing is saved or written, so the wrapper never ends up stored as its own
            // original.
            if (*slot == w->replacement) break;
            // Only the first value seen is kept, so a later slot or a later library cannot replace
            // the saved target.
            if (!*w->original) *w->original = *slot;
            // The slots lie in the part the loader made read-only after binding.
            const uintptr_t start = reinterpret_cast<uintptr_t>(slot) & ~uintptr_t(page - 1);
            mprotect(reinterpret_cast<void*>(start), size_t(page), PROT_READ | PROT_WRITE);
            *slot = w->replacement;
            break;
        }
    }
}

}  // namespace

bool RebindPluginImports(void* handle, const ImportRebinding* rebindings, size_t count, std::string* error) {
    link_map* library = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &library) != 0 || !library) {
        if (error) *error = dlerror();
        return false;
    }
    // The loader has already relocated the pointers in the dynamic section.
    const auto address = [&](Elf32_Addr value) {
        // A value below l_addr is taken as an offset from the load base and rebased; a value at or
        // above it is taken as already absolute. Example: with l_addr 0x40000000, a d_ptr of 0x1f0
        // becomes 0x400001f0.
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
    // Both tables are needed to read any symbol name; a library without relocation tables has
    // nothing to rebind, and the call still succeeds.
    if (!symbols || !names) {
        if (error) *error = "the library has no dynamic symbol table";
        return false;
    }
    if (plt) Rebind(library, plt, pltBytes, symbols, names, rebindings, count);
    if (data) Rebind(library, data, dataBytes, symbols, names, rebindings, count);
    return true;
}

}  // namespace tavtest
