// The development host: a stand-in for the Tavora runtime that loads plug-ins
// and answers their service lookups. Its concerns live in rooms (core/room.h);
// this core keeps what every room shares: the configuration, the resolver and
// its lookup log, the reference ledger, and the plug-in being started.
//
// There is one host per process, as in the runtime: the resolver handed to a
// plug-in is a plain function, so it reaches the host through Host::Instance().
#ifndef TAVORA_DEVHOST_CORE_HOST_H
#define TAVORA_DEVHOST_CORE_HOST_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/config.h"
#include "core/ledger.h"
#include "tavi_host.h"

namespace tavhost {

class Host {
public:
    static Host& Instance();

    // Starts a fresh host: every value of the last one is destroyed and every
    // room starts again. Problems the ledger found stay until they are read.
    void Reset(HostConfig config = {});
    const HostConfig& config() const { return config_; }
    // True while Reset frees the values of the host that stops: they die
    // without calling back into plug-ins, whose code may be of no use by then.
    bool stopping() const { return stopping_; }
    void Hide(const std::string& service) { config_.hiddenServices.insert(service); }
    void Unhide(const std::string& service) { config_.hiddenServices.erase(service); }
    // The same for a global method, by name: a plug-in that asks for it again
    // finds it once it is no longer hidden.
    void HideGlobalMethod(const std::string& name) { config_.hiddenGlobalMethods.insert(name); }
    void UnhideGlobalMethod(const std::string& name) { config_.hiddenGlobalMethods.erase(name); }
    // Plain pictures made from now on are GdkPixmaps (or cairo surfaces): a
    // host whose pictures come both ways, as those a program loads and makes.
    void MakePixmapPictures(bool pixmaps) { config_.pixmapPictures = pixmaps; }

    // Running short of memory, as a runtime does: counted from this call, the
    // `nth` value the host makes (every string, object and Text, and so every
    // memory block, array, variant, exception and picture) is refused, and
    // with `andAfter` every one after it too; the service answers nil. 0 only
    // counts. A new host stops failing.
    void FailAllocations(uint64_t nth, bool andAfter = true);
    // The same, counted from the start of the next call the invoke layer makes
    // (after its arguments are made) and ended when that call returns.
    void FailAllocationsInNextCall(uint64_t nth, bool andAfter = true) { nextCallFailure_ = {nth, andAfter}; }
    void CallBegins();
    void CallEnds();
    // Told when each call the invoke layer makes begins (true) and ends, so
    // that a test can watch the plug-in's own allocations over the same span.
    void WatchCalls(void (*watcher)(bool begins)) { callWatcher_ = watcher; }
    // Whether the value about to be made may be: called where every value is made.
    bool AllocationAllowed();
    // Values the host tried to make since FailAllocations, refused or not.
    uint64_t allocationsCounted() const { return allocationsCounted_; }
    // Values it tried to make during the last call the invoke layer made.
    uint64_t allocationsInLastCall() const { return allocationsInCall_; }

    // The resolver handed to TAVIPluginMain.
    static TAVIfunction Resolve(const char* serviceName);
    // Whether the host implements a service (hidden or not), by lookup name.
    bool Provides(std::string_view serviceName) const;
    const std::vector<std::string>& lookups() const { return lookups_; }
    size_t LookupCount(std::string_view serviceName) const;
    void ClearLookups() { lookups_.clear(); }

    Ledger& ledger() { return ledger_; }

    // Drops one reference the caller holds on a host value.
    void Release(TAVIstringStruct* string) { ledger_.Release(string, ValueKind::String, "Release"); }
    void Release(TAVIobjectStruct* object) { ledger_.Release(object, ValueKind::Object, "Release"); }
    void Release(RuntimeText* text) { ledger_.Release(text, ValueKind::Text, "Release"); }

    // The plug-in being started: what it registers is attributed to it, and
    // the record version it announces tells how its records are laid out.
    void BeginPlugin(std::string name);
    void EndPlugin() { currentPlugin_.clear(); }
    const std::string& currentPlugin() const { return currentPlugin_; }
    void AnnounceVersion(int32_t recordVersion) { announcedVersion_ = recordVersion; }
    // The record version the last plug-in started announced, 0 if it did not.
    int32_t announcedVersion() const { return announcedVersion_; }

private:
    Host();

    HostConfig config_;
    std::vector<std::string> lookups_;
    Ledger ledger_;
    std::string currentPlugin_;
    int32_t announcedVersion_ = 0;
    uint64_t allocationsCounted_ = 0;
    uint64_t failAllocation_ = 0;  // the count that fails; 0: none
    std::optional<std::pair<uint64_t, bool>> nextCallFailure_;
    bool failingInCall_ = false;
    bool inCall_ = false;
    uint64_t allocationsInCall_ = 0;
    void (*callWatcher_)(bool begins) = nullptr;
    bool failAllocationsAfter_ = false;
    bool stopping_ = false;
    bool started_ = false;
};

// A plug-in library loaded into this process. Each load is a private copy of
// the file, so its bindings, caches and once-only lookups start fresh.
class Plugin {
public:
    // Where the library's exported symbols go. The runtime keeps each plug-in
    // to itself (local); a host that opens libraries into the global scope must
    // work as well, so the plug-ins are tested both ways.
    enum class Scope { Local, Global };

    static std::unique_ptr<Plugin> Load(const std::string& path, std::string* error = nullptr,
                                        Scope scope = Scope::Local);
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // Calls TAVIPluginMain with the host's resolver, as the runtime does at load.
    int32_t Start();
    void* Symbol(const char* name) const;
    const std::string& name() const { return name_; }
    // The loader's handle, for dlinfo.
    void* handle() const { return handle_; }

private:
    Plugin() = default;
    void* handle_ = nullptr;
    std::string name_;
};

// The name a plug-in is known by: its file name without directory, "lib" is kept.
std::string PluginName(const std::string& path);

}  // namespace tavhost

#endif
