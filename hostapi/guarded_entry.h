// The one way a plug-in's function crosses into the host. The host calls
// through a C contract: its frames have no unwind information, and a C++
// exception reaching them ends the host's process. Every function a plug-in
// hands the host (methods, property accessors, constructors, control slots)
// is registered as GuardedEntry<Function, OnEscape>::Call: it calls the
// function, and should a C++ exception escape it, `OnEscape` reports it from
// inside the handler (a plug-in that can raise host exceptions raises the
// matching one, OutOfMemoryException for std::bad_alloc), and the host gets
// the neutral value of the result type: 0, nil or false. Whatever host
// references the function held sit in views whose destructors ran on the way.
#ifndef TAVORA_HOSTAPI_GUARDED_ENTRY_H
#define TAVORA_HOSTAPI_GUARDED_ENTRY_H

#include <type_traits>

#include "tavi_host.h"

namespace tavi {

// Reports nothing: for a plug-in with no way to raise a host exception.
inline void EscapeSilently() noexcept {}

template <class Pointer>
struct CannotThrow : std::false_type {};
template <class Result, class... Args>
struct CannotThrow<Result (*)(Args...) noexcept> : std::true_type {};

template <auto Function, auto OnEscape, bool = CannotThrow<decltype(Function)>::value>
struct GuardedEntry;

template <class Result, class... Args, Result (*Function)(Args...), void (*OnEscape)() noexcept>
struct GuardedEntry<Function, OnEscape, false> {
    static Result Call(Args... args) noexcept {
        try {
            return Function(args...);
        } catch (...) {
            OnEscape();
            if constexpr (!std::is_void_v<Result>) return Result{};
        }
    }
    static constexpr auto entry = &Call;
};

// A function that cannot throw is its own entry: no frame is added between
// the host and it (a backtrace reports its callers as they are).
template <auto Function, auto OnEscape>
struct GuardedEntry<Function, OnEscape, true> {
    static constexpr auto entry = Function;
};

// The guarded entry as the untyped pointer that declaration records hold.
template <auto Function, auto OnEscape>
TAVIfunction Guarded() {
    return reinterpret_cast<TAVIfunction>(GuardedEntry<Function, OnEscape>::entry);
}

}  // namespace tavi

#endif
