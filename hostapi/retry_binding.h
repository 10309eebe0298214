// The small binding of the two plug-ins that do not carry the framework: every
// service is looked up by name on use and looked up again while it is missing.
#ifndef TAVORA_HOSTAPI_RETRY_BINDING_H
#define TAVORA_HOSTAPI_RETRY_BINDING_H

#include "tavi_host.h"

namespace tavi {

template <class Fn>
class RetryService {
public:
    constexpr explicit RetryService(const char* name) : name_(name) {}

    // The service's address, or null while the host does not have it.
    Fn Get(TAVIresolver resolver) {
        if (!slot_ && resolver) slot_ = reinterpret_cast<Fn>(resolver(name_));
        return slot_;
    }

private:
    const char* name_;
    Fn slot_ = nullptr;
};

}  // namespace tavi

// The retry binding of a service, under the name the list of services gives it:
//   auto registerMethod = TAVI_RETRY_SERVICE(TAVIRegisterMethod);
#define TAVI_RETRY_SERVICE(binding) ::tavi::RetryService<binding##_fn>(::tavi::lookup::binding)

#endif
