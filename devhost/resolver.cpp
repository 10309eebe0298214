// The host's table of services by lookup name, the resolver over it, and the
// life of the host itself.
#include <algorithm>
#include <type_traits>
#include <unordered_map>

#include "host.h"
#include "service_table.h"
#include "services.h"
#include "values.h"

namespace tavhost {

namespace {

// Built once, on first use, from each concern's Add function. The keys are string views, so the
// text they point at must stay valid for as long as the table exists.
const ServiceTable& Services() {
    static const ServiceTable table = [] {
        ServiceTable all;
        AddRegistrationServices(all);
        AddObjectServices(all);
        AddPropertyServices(all);
        AddStringServices(all);
        AddTextServices(all);
        AddMemoryBlockServices(all);
        AddFolderItemServices(all);
        AddArrayServices(all);
        AddVariantServices(all);
        return all;
    }();
    return table;
}

}  // namespace

// One host per process, made on first use. Its constructor runs Reset with a default
// configuration, so the builtins are installed before any service answers.
Host& Host::Instance() {
    static Host host;
    return host;
}

Host::Host() { Reset(); }

void Host::Reset(HostConfig config) {
    // Values first: destroying objects still needs the classes they point at.
    pendingException_ = nullptr;
    ledger_.Clear();
    config_ = std::move(config);
    // Clearing the lookup record makes LookupCount count only the names asked for since this
    // reset.
    lookups_.clear();
    currentPlugin_.clear();
    announcedVersion_ = 0;
    registrations_.clear();
    registrationErrors_.clear();
    methods_.clear();
    globalMethods_.clear();
    globalCalls_.clear();
    classes_.clear();
    // The builtin classes are installed again after every list has been emptied, so each reset
    // starts from the same set.
    InstallBuiltins();
}

TAVIfunction Host::Resolve(const char* serviceName) {
    Host& host = Instance();
    if (!serviceName) return nullptr;
    // The name is recorded before any filtering, so hidden or unknown names still count in
    // LookupCount; only a null name goes unrecorded.
    host.lookups_.emplace_back(serviceName);
    if (host.config_.hiddenServices.count(serviceName)) return nullptr;
    // With config_.version unset, the version service answers null, just like a hidden one.
    if (!host.config_.version && std::string_view(serviceName) == TAVI_VERSION_SERVICE) return nullptr;
    const auto& table = Services();
    auto found = table.find(serviceName);
    return found == table.end() ? nullptr : found->second;
}

// Checks the full table only: hidden services and the version setting do not affect the answer,
// and nothing is recorded.
bool Host::Provides(std::string_view serviceName) const { return Services().count(serviceName) != 0; }

size_t Host::LookupCount(std::string_view serviceName) const {
    return static_cast<size_t>(std::count(lookups_.begin(), lookups_.end(), serviceName));
}

TAVIstringStruct* Host::NewString(std::string_view bytes, uint32_t encoding) {
    return services::BuildStringWithEncoding(bytes.data(), static_cast<uint32_t>(bytes.size()), encoding);
}

void Host::Release(TAVIstringStruct* string) { services::UnlockString(string); }
void Host::Release(TAVIobjectStruct* object) { services::UnlockObject(object); }

std::string Host::Bytes(TAVIstringStruct* handle) {
    // When LiveString gives null for the handle, the result is an empty string.
    HostString* string = LiveString(handle, "Bytes");
    return string ? std::string(string->view()) : std::string();
}

uint32_t Host::Encoding(TAVIstringStruct* handle) { return services::GetStringEncoding(handle); }

}  // namespace tavhost
