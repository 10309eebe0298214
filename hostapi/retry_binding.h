// The small binding of the two plug-ins that do not carry the framework: every
// service is looked up by name on use and looked up again while it is missing.
#ifndef TAVORA_HOSTAPI_RETRY_BINDING_H
#define TAVORA_HOSTAPI_RETRY_BINDING_H

#include "tavi_host.h"

namespace tavi {

template <class Fn>
class RetryService {
public:
    // `fallback`: another service of the same signature that older hosts have instead.
    constexpr explicit RetryService(const char* name, const char* fallback = nullptr)
        : name_(name), fallback_(fallback) {}

    // The service's address, or null while the host does not have it.
    Fn Get(TAVIresolver resolver) {
        if (!slot_ && resolver) slot_ = reinterpret_cast<Fn>(resolver(name_));
        if (!slot_ && resolver && fallback_) slot_ = reinterpret_cast<Fn>(resolver(fallback_));
        return slot_;
    }

private:
    const char* name_;
    const char* fallback_;
    Fn slot_ = nullptr;
};

}  // namespace tavi

// The retry binding of a service, under the name the list of services gives it:
//   auto registerMethod = TAVI_RETRY_SERVICE(TAVIRegisterMethod);
#define TAVI_RETRY_SERVICE(binding) ::tavi::RetryService<binding##_fn>(::tavi::lookup::binding)
// One with the service older hosts have in its place:
//   auto getColor = TAVI_RETRY_SERVICE_OR(TAVIGetPropValueColor, TAVIGetPropValueInt32);
#define TAVI_RETRY_SERVICE_OR(binding, fallback) \
    ::tavi::RetryService<binding##_fn>(::tavi::lookup::binding, ::tavi::lookup::fallback)

#endif
