// <dlfcn.h> for code that ships inside a plug-in.
//
// Built against glibc 2.34 or newer, the dl calls bind to their GLIBC_2.34
// versions, and the library then refuses to load on any older system. Every
// glibc still exports the versions the calls had since glibc 2.0/2.1 (until
// 2.34 from libdl.so.2, which each shipped library therefore names as needed),
// so binding to those loads everywhere. A name a file does not call leaves no
// trace in it.
#ifndef TAVORA_RELEASE_DLFCN_BASELINE_H
#define TAVORA_RELEASE_DLFCN_BASELINE_H

#include <dlfcn.h>

#if defined(__i386__) && defined(__GLIBC__)
__asm__(".symver dlopen,dlopen@GLIBC_2.1");
__asm__(".symver dlsym,dlsym@GLIBC_2.0");
__asm__(".symver dlerror,dlerror@GLIBC_2.0");
__asm__(".symver dlclose,dlclose@GLIBC_2.0");
#endif

#endif
