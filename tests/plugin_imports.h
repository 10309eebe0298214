// A loaded plug-in's imports pointed elsewhere, in that copy of the library
// only: its GOT slots for the symbols named are rewritten, so that what the
// host, GTK or the test call is never touched. The tests use it to count and
// refuse a plug-in's allocations and to give it a clock they set.
#ifndef TAVORA_TESTS_PLUGIN_IMPORTS_H
#define TAVORA_TESTS_PLUGIN_IMPORTS_H

#include <cstddef>
#include <string>

namespace tavtest {

struct ImportRebinding {
    const char* symbol;  // as the dynamic symbol table names it (_Znwj for operator new)
    void** original;     // receives what the slot held first, if still null
    void* replacement;
};

// Points the slots of the library behind a dlopen handle at the
// replacements; false (with the reason) when its dynamic section cannot be read.
bool RebindPluginImports(void* handle, const ImportRebinding* rebindings, size_t count, std::string* error);

}  // namespace tavtest

#endif
