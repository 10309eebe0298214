// The life of the host, its resolver over the rooms' services, and the
// start-up services every plug-in asks for before it registers anything.
#include "core/host.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "core/room.h"

namespace tavhost {

namespace {

// Built from rooms.def, so the order there is the order in which rooms add services, start and
// prepare for each plug-in.
const Room* const kRooms[] = {
#define TAV_ROOM(name) &name##Room,
#include "core/rooms.def"
#undef TAV_ROOM
};

const ServiceTable& Services() {
    // Built once on first use and then shared by every host of the process, so hiding a service
    // changes only what Resolve answers, never the table.
    static const ServiceTable table = [] {
        ServiceTable all;
        for (const Room* room : kRooms) room->addServices(all);
        return all;
    }();
    return table;
}

double GetTWVersion() { return Host::Instance().config().version.value_or(0.0); }
void RegisterPluginVersion(int32_t recordVersion) { Host::Instance().AnnounceVersion(recordVersion); }

void AddStartupServices(ServiceTable& table) {
    // insert leaves an existing key alone, so a lookup name already added by an earlier room keeps
    // that room's implementation.
    table.insert({
        TAV_PROVIDE(TAVIGetTWVersion, GetTWVersion),
        TAV_PROVIDE(RegisterPluginVersion, RegisterPluginVersion),
    });
}

}  // namespace

// Has no per-host state, so start is empty and pluginStarting stays null.
const Room startupRoom{"start-up", &AddStartupServices, [] {}};

Host& Host::Instance() {
    static Host host;
    // Started once it exists, so that rooms starting may ask it for its
    // configuration.
    if (!host.started_) {
        // Set before Reset, so a room whose start calls Instance() gets the host back instead of
        // starting it again.
        host.started_ = true;
        host.Reset();
    }
    return host;
}

Host::Host() = default;

void Host::Reset(HostConfig config) {
    // Values first: destroying objects still needs the classes they point at.
    stopping_ = true;
    ledger_.Clear();
    stopping_ = false;
    config_ = std::move(config);
    lookups_.clear();
    currentPlugin_.clear();
    announcedVersion_ = 0;
    // Restarts the allocation count with no failure armed.
    FailAllocations(0);
    nextCallFailure_.reset();
    failingInCall_ = false;
    // Rooms start last, so they see the new configuration and an empty ledger.
    for (const Room* room : kRooms) room->start();
}

// Must run inside a catch handler: the bare throw rethrows the exception being handled. Memory
// shortages are swallowed so the service simply answers nil.
void ServiceFailed() noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    } catch (const std::exception& e) {
        Host::Instance().ledger().Problem(std::string("a service threw: ") + e.what());
    } catch (...) {
        Host::Instance().ledger().Problem("a service threw");
    }
}

void Host::FailAllocations(uint64_t nth, bool andAfter) {
    allocationsCounted_ = 0;
    failAllocation_ = nth;
    failAllocationsAfter_ = andAfter;
}

void Host::CallBegins() {
    if (callWatcher_) callWatcher_(true);
    inCall_ = true;
    allocationsInCall_ = 0;
    if (!nextCallFailure_) return;
    // Arms the failure queued by FailAllocationsInNextCall, counting from zero; failingInCall_
    // lets CallEnds disarm only a failure armed here.
    FailAllocations(nextCallFailure_->first, nextCallFailure_->second);
    nextCallFailure_.reset();
    failingInCall_ = true;
}

void Host::CallEnds() {
    if (callWatcher_) callWatcher_(false);
    inCall_ = false;
    if (!failingInCall_) return;
    failingInCall_ = false;
    // The count is left running, so allocationsCounted() still covers the whole span since it was
    // armed.
    failAllocation_ = 0;
}

bool Host::AllocationAllowed() {
    ++allocationsCounted_;
    if (inCall_) ++allocationsInCall_;
    if (failAllocation_ == 0) return true;
    // With nth 3, the third value and every later one are refused; without andAfter only the third
    // is.
    return failAllocationsAfter_ ? allocationsCounted_ < failAllocation_ : allocationsCounted_ != failAllocation_;
}

TAVIfunction Host::Resolve(const char* serviceName) {
    Host& host = Instance();
    // A null name is neither logged nor looked up.
    if (!serviceName) return nullptr;
    // Every other name is logged, including hidden and unknown ones.
    host.lookups_.emplace_back(serviceName);
    if (host.config_.hiddenServices.count(serviceName)) return nullptr;
    // A host with no configured version hides TAVIGetTWVersion.
    if (!host.config_.version && std::string_view(serviceName) == tavi::lookup::TAVIGetTWVersion) return nullptr;
    const auto& table = Services();
    auto found = table.find(serviceName);
    return found == table.end() ? nullptr : found->second;
}

bool Host::Provides(std::string_view serviceName) const { return Services().count(serviceName) != 0; }

size_t Host::LookupCount(std::string_view serviceName) const {
    return static_cast<size_t>(std::count(lookups_.begin(), lookups_.end(), serviceName));
}

void Host::BeginPlugin(std::string name) {
    currentPlugin_ = std::move(name);
    // A plug-in that never announces its record version reads as 0.
    announcedVersion_ = 0;
    for (const Room* room : kRooms)
        if (room->pluginStarting) room->pluginStarting();
}

}  // namespace tavhost
