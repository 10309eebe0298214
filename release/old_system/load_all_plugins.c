/* Preloaded into a program of an older system, this loads every library named
   in TAV_PLUGINS into that one process, each with RTLD_NOW (so every symbol and
   version must bind at once) and its own local scope, and starts each through
   TAVIPluginMain with a resolver that knows no service, as a host too old or
   too small for the plug-in would be. It then ends the process: 0 when every
   library loaded and started, 1 otherwise. A library that crashes the process
   shows as the program dying by a signal. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dlfcn_baseline.h"

typedef void (*Service)(void);
typedef int (*PluginMain)(Service (*resolver)(const char*));

static unsigned gLookups;

static Service NoService(const char* name) {
    (void)name;
    ++gLookups;
    return NULL;
}

__attribute__((constructor)) static void LoadAllPlugins(void) {
    const char* list = getenv("TAV_PLUGINS");
    char paths[4096];
    int failed = 0;
    if (!list || strlen(list) >= sizeof paths) {
        fputs("load_all_plugins: TAV_PLUGINS names no libraries\n", stderr);
        exit(1);
    }
    strcpy(paths, list);
    void* handles[16];
    const char* names[16];
    int count = 0;
    for (char* path = strtok(paths, " "); path && count < 16; path = strtok(NULL, " ")) {
        void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            printf("%s: not loaded: %s\n", path, dlerror());
            failed = 1;
            continue;
        }
        names[count] = path;
        handles[count++] = handle;
    }
    /* All are in the process before the first starts, as in a host that
       loads its plug-in folder and then starts each. */
    for (int i = 0; i < count; ++i) {
        PluginMain start = (PluginMain)dlsym(handles[i], "TAVIPluginMain");
        if (!start) {
            printf("%s: no TAVIPluginMain\n", names[i]);
            failed = 1;
            continue;
        }
        gLookups = 0;
        int result = start(NoService);
        printf("%s: loaded with RTLD_NOW and started: TAVIPluginMain answered %d after asking for %u service(s)\n",
               names[i], result, gLookups);
    }
    fflush(stdout);
    exit(failed);
}
