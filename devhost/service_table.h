// The host's services by lookup name. Each concern of the host adds its own;
// every implementation is checked against the signature plug-ins bind it with.
#ifndef TAVORA_DEVHOST_SERVICE_TABLE_H
#define TAVORA_DEVHOST_SERVICE_TABLE_H

#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "tavi_host.h"

namespace tavhost {

using ServiceTable = std::unordered_map<std::string_view, TAVIfunction>;

// A mismatch between an implementation and the binding's signature fails to
// compile instead of corrupting a call.
template <class Expected, class Actual>
TAVIfunction Checked(Actual function) {
    static_assert(std::is_same_v<Expected, Actual>, "service implementation has the wrong signature");
    return reinterpret_cast<TAVIfunction>(function);
}

#define TAV_SERVICE(lookupName, binding, implementation) \
    { lookupName, ::tavhost::Checked<binding##_fn>(&services::implementation) }

void AddRegistrationServices(ServiceTable& table);  // registry.cpp
void AddObjectServices(ServiceTable& table);        // objects.cpp
void AddPropertyServices(ServiceTable& table);      // objects.cpp
void AddStringServices(ServiceTable& table);        // strings.cpp
void AddTextServices(ServiceTable& table);          // text.cpp
void AddMemoryBlockServices(ServiceTable& table);   // memoryblocks.cpp
void AddFolderItemServices(ServiceTable& table);    // folderitems.cpp
void AddArrayServices(ServiceTable& table);         // arrays.cpp
void AddVariantServices(ServiceTable& table);       // variants.cpp

// Classes and global methods a concern adds whenever a host starts.
class Host;
void InstallArrayClasses(Host& host);    // arrays.cpp
void InstallVariantClasses(Host& host);  // variants.cpp
void InstallMemoryBlockClasses(Host& host);  // memoryblocks.cpp
void InstallFolderItemClasses(Host& host);   // folderitems.cpp

}  // namespace tavhost

#endif
