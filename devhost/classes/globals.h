// The host's global methods, which plug-ins load by declaration
// ("LenB( s as string ) as integer"), and the host's state services.
#ifndef TAVORA_DEVHOST_CLASSES_GLOBALS_H
#define TAVORA_DEVHOST_CLASSES_GLOBALS_H

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "tavi_host.h"

namespace tavhost {

void AddGlobalMethod(const char* declaration, TAVIfunction function);
// The method a declaration names, by signature; null when the host has none
// or the configuration hides it.
TAVIfunction GlobalMethod(const char* declaration);

// The host's tick clock, which "Ticks() as Integer" reads: sixtieths of a
// second of the monotonic clock, unless a test drives it. A driven clock
// stands still at what it was set to until set or advanced again; every host
// starts on the real clock.
void SetTicks(int32_t ticks);
void AdvanceTicks(int32_t ticks);
void UseRealTicks();

// The latest calls of the host's global methods that tests watch, as
// "DefineEncoding(nil)"; the oldest leave once kGlobalCallsKept are logged.
inline constexpr size_t kGlobalCallsKept = 256;
const std::deque<std::string>& GlobalCalls();
void LogGlobalCall(std::string call);

}  // namespace tavhost

#endif
