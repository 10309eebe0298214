// The global methods: the process count, which this system does not
// enumerate, and naming the calling thread.
#include <pthread.h>

#include "dlfcn_baseline.h"
#include "process_methods.h"
#include "text.h"

namespace {

using SetThreadName = int (*)(pthread_t thread, const char* name);

// Where the thread-naming function has lived; the C library holds it on
// systems without this file.
constexpr const char* kThreadLibrary = "/usr/lib/libpthread.so";
constexpr const char* kSetThreadName = "pthread_setname_np";

SetThreadName FindSetThreadName() {
    if (void* library = dlopen(kThreadLibrary, RTLD_NOW)) {
        if (void* found = dlsym(library, kSetThreadName)) return reinterpret_cast<SetThreadName>(found);
    }
    return reinterpret_cast<SetThreadName>(dlsym(RTLD_DEFAULT, kSetThreadName));
}

// Looked up on first use, once for the life of the library, found or not.
SetThreadName ThreadNamer() {
    static const SetThreadName namer = FindSetThreadName();
    return namer;
}

}  // namespace

int32_t CountProcessesQVR() { return 0; }

// The system refuses a name longer than 15 bytes and keeps the old one; the
// refusal is not reported.
void SetThreadNameQVR(TAVIstringStruct* name) {
    twText text(name);
    const char* utf8 = text.GetUTF8();
    if (SetThreadName namer = ThreadNamer()) namer(pthread_self(), utf8);
}
