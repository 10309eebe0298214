// The host's services by lookup name. Each room of the host provides its own,
// keyed by the binding that plug-ins reach them through: the lookup name comes
// from the list of services, and every implementation is checked against the
// signature that list gives the binding.
#ifndef TAVORA_DEVHOST_CORE_SERVICE_TABLE_H
#define TAVORA_DEVHOST_CORE_SERVICE_TABLE_H

#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "guarded_entry.h"
#include "tavi_host.h"

namespace tavhost {

using ServiceTable = std::unordered_map<std::string_view, TAVIfunction>;

// A service fails as a runtime's does: short of memory it answers nil (0,
// false) instead of unwinding through the plug-in that called it. Any other
// C++ exception is a fault of this host, kept as a problem of the ledger.
void ServiceFailed() noexcept;

// A mismatch between an implementation and the binding's signature fails to
// compile instead of corrupting a call.
template <class Expected, auto implementation>
TAVIfunction Provided() {
    static_assert(std::is_same_v<Expected, decltype(implementation)>, "service implementation has the wrong signature");
    return tavi::Guarded<implementation, &ServiceFailed>();
}

// One entry of a room's services: TAV_PROVIDE(TAVILockString, LockString).
#define TAV_PROVIDE(binding, implementation) \
    { ::tavi::lookup::binding, ::tavhost::Provided<binding##_fn, &implementation>() }

}  // namespace tavhost

#endif
