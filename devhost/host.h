// The development host: a stand-in for the Tavora runtime that loads plug-ins,
// answers their service lookups and keeps what they register.
//
// There is one host per process, as in the runtime: the resolver handed to a
// plug-in is a plain function, so it reaches the host through Host::Instance().
#ifndef TAVORA_DEVHOST_HOST_H
#define TAVORA_DEVHOST_HOST_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "declaration.h"
#include "ledger.h"
#include "tavi_host.h"

namespace tavhost {

enum class AppKind { Desktop, Console, Web };

struct HostConfig {
    std::optional<double> version = 2019.02;  // nullopt: the host has no "TAVIGetTWVersion"
    AppKind app = AppKind::Desktop;
    std::set<std::string> hiddenServices;     // looked up, but answered with null
    std::set<std::string> hiddenGlobalMethods; // by name: "DefineEncoding"
    bool debugMode = false;
    bool inRuntime = true;
    // Memory blocks larger than this cannot be allocated, as on a host out of memory.
    std::optional<uint32_t> memoryBlockByteLimit;
    // Runs once, at the next string build, before the string is made: a test
    // throws from it to stand in for a host whose string service fails with
    // a C++ exception.
    std::function<void()> stringBuildFault;
};

struct RaisedException {
    std::string className;
    std::string message;  // as UTF-8
    int32_t errorNumber = 0;
};

enum class RecordKind { Method, Class, ClassExtension, Module, Interface, Control, DBEngine, DBCursor, DBTable };
const char* RecordKindName(RecordKind kind);

// One record a plug-in handed to a registration service.
struct Registration {
    RecordKind kind;
    std::string plugin;
    int32_t announcedVersion;  // what the plug-in told "RegisterPluginVersion"
    const void* record;
    bool accepted;
};

// A registered global method or module member that a program can call.
struct CallableMethod {
    Declaration declaration;
    std::string text;      // the declaration as registered
    std::string module;    // empty for a global method
    TAVIfunction function;
    uint32_t flags;
    std::string plugin;
};

class HostClass;
struct HostObject;
struct HostString;

class Host {
public:
    static Host& Instance();

    // Starts a fresh host: forgets registrations, lookups, exceptions and values.
    void Reset(HostConfig config = {});
    const HostConfig& config() const { return config_; }
    void Hide(const std::string& service) { config_.hiddenServices.insert(service); }
    void Unhide(const std::string& service) { config_.hiddenServices.erase(service); }
    void FailNextStringBuild(std::function<void()> fault) { config_.stringBuildFault = std::move(fault); }
    std::function<void()> TakeStringBuildFault() { return std::exchange(config_.stringBuildFault, nullptr); }

    // The resolver handed to TAVIPluginMain.
    static TAVIfunction Resolve(const char* serviceName);
    // Whether the host implements a service (hidden or not).
    bool Provides(std::string_view serviceName) const;
    const std::vector<std::string>& lookups() const { return lookups_; }
    size_t LookupCount(std::string_view serviceName) const;
    void ClearLookups() { lookups_.clear(); }

    Ledger& ledger() { return ledger_; }

    // Host values for tests and the tool; each carries one reference for the caller.
    TAVIstringStruct* NewString(std::string_view bytes, uint32_t encoding = kTAVIEncodingNone);
    TAVIobjectStruct* NewObject(std::string_view className);
    TAVIobjectStruct* NewTextEncoding(uint32_t code);
    void Release(TAVIstringStruct* string);
    void Release(TAVIobjectStruct* object);
    std::string Bytes(TAVIstringStruct* string);
    uint32_t Encoding(TAVIstringStruct* string);

    // Text values: Unicode text the host keeps as UTF-8.
    RuntimeText* NewText(std::string_view utf8);
    std::string TextUTF8(RuntimeText* text);
    void Release(RuntimeText* text);

    // Memory blocks: null when the block cannot be allocated.
    TAVImemoryBlockStruct* NewMemoryBlock(std::string_view bytes);
    std::string MemoryBlockBytes(TAVImemoryBlockStruct* block);

    // Folder items: a path in the file system, which need not exist.
    TAVIfolderItemStruct* NewFolderItem(std::string_view path);
    std::string FolderItemPath(TAVIfolderItemStruct* item);
    std::string ClassName(TAVIobjectStruct* object);

    // The exception raised by the last plug-in call, if any; taking it drops
    // the host's reference.
    std::optional<RaisedException> TakeException();
    void Raise(TAVIobjectStruct* exception);

    // Registration, attributed to the plug-in being started.
    void BeginPlugin(std::string name);
    void EndPlugin();
    void AnnounceVersion(int32_t recordVersion);
    // The record version the last plug-in announced, 0 if it did not.
    int32_t announcedVersion() const { return announcedVersion_; }
    int32_t Register(RecordKind kind, const void* record);
    const std::vector<Registration>& registrations() const { return registrations_; }
    const std::vector<std::string>& registrationErrors() const { return registrationErrors_; }
    const std::vector<CallableMethod>& methods() const { return methods_; }
    // A registered global method by name (or by full declaration) taking `argumentCount` arguments.
    const CallableMethod* FindMethod(std::string_view nameOrDeclaration, size_t argumentCount) const;

    // Classes, built in and registered.
    HostClass* FindClass(std::string_view name) const;
    HostClass* AddClass(std::string name, HostClass* parent);

    // Host global methods, loaded by declaration ("LenB( s as string ) as integer").
    TAVIfunction GlobalMethod(const char* declaration) const;
    void AddGlobalMethod(const char* declaration, TAVIfunction function);

    // Calls of the host's global methods, as "DefineEncoding(nil)".
    const std::vector<std::string>& globalCalls() const { return globalCalls_; }
    void LogGlobalCall(std::string call) { globalCalls_.push_back(std::move(call)); }

    // Everything registered, as a program's host would see it.
    std::string Listing(std::string_view plugin = {}) const;

private:
    Host();
    void InstallBuiltins();

    HostConfig config_;
    std::vector<std::string> lookups_;
    Ledger ledger_;
    TAVIobjectStruct* pendingException_ = nullptr;
    std::string currentPlugin_;
    int32_t announcedVersion_ = 0;
    std::vector<Registration> registrations_;
    std::vector<std::string> registrationErrors_;
    std::vector<CallableMethod> methods_;
    std::vector<std::unique_ptr<HostClass>> classes_;
    std::vector<std::pair<Declaration, TAVIfunction>> globalMethods_;
    std::vector<std::string> globalCalls_;
};

// A plug-in library loaded into this process. Each load is a private copy of
// the file, so its bindings, caches and once-only lookups start fresh.
class Plugin {
public:
    static std::unique_ptr<Plugin> Load(const std::string& path, std::string* error = nullptr);
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // Calls TAVIPluginMain with the host's resolver, as the runtime does at load.
    int32_t Start();
    void* Symbol(const char* name) const;
    const std::string& name() const { return name_; }

private:
    Plugin() = default;
    void* handle_ = nullptr;
    std::string name_;
    std::string copyPath_;
};

// The name a plug-in is known by: its file name without directory, "lib" is kept.
std::string PluginName(const std::string& path);

}  // namespace tavhost

#endif
