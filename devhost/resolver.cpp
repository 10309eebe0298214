// The host's table of services by lookup name, the resolver over it, and the
// life of the host itself.
#include <algorithm>
#include <type_traits>
#include <unordered_map>

#include "host.h"
#include "services.h"
#include "values.h"

namespace tavhost {

namespace services {
double GetTWVersion() { return Host::Instance().config().version.value_or(0.0); }
}  // namespace services

namespace {

// Each implementation must have exactly the signature the plug-ins bind the
// service with; a mismatch fails to compile instead of corrupting a call.
template <class Expected, class Actual>
TAVIfunction Checked(Actual function) {
    static_assert(std::is_same_v<Expected, Actual>, "service implementation has the wrong signature");
    return reinterpret_cast<TAVIfunction>(function);
}

#define TAV_SERVICE(lookupName, binding, implementation) \
    { lookupName, Checked<binding##_fn>(&services::implementation) }

const std::unordered_map<std::string_view, TAVIfunction>& ServiceTable() {
    using namespace services;
    static const std::unordered_map<std::string_view, TAVIfunction> table = {
        TAV_SERVICE(TAVI_VERSION_SERVICE, TAVIGetTWVersion, GetTWVersion),
        TAV_SERVICE(TAVI_REGISTER_VERSION_SERVICE, RegisterPluginVersion, RegisterPluginVersion),
        TAV_SERVICE("PluginRegisterClass", TAVIRegisterClass, RegisterClass),
        TAV_SERVICE("PluginRegisterClassExtension", TAVIRegisterClassExtension, RegisterClassExtension),
        TAV_SERVICE("PluginRegisterMethod", TAVIRegisterMethod, RegisterMethod),
        TAV_SERVICE("PluginRegisterModule", TAVIRegisterModule, RegisterModule),
        TAV_SERVICE("PluginRegisterInterface", TAVIRegisterInterface, RegisterInterface),
        TAV_SERVICE("PluginRegisterControl", TAVIRegisterControl, RegisterControl),
        TAV_SERVICE("PluginRegisterDBEngine", TAVIRegisterDBEngine, RegisterDBEngine),
        TAV_SERVICE("PluginRegisterDBCursor", TAVIRegisterDBCursor, RegisterDBCursor),
        TAV_SERVICE("PluginRegisterDBTable", TAVIRegisterDBTable, RegisterDBTable),

        TAV_SERVICE("PluginNewInstance", TAVInewInstance, NewInstance),
        TAV_SERVICE("PluginNewInstanceOfClass", TAVInewInstanceOfClass, NewInstanceOfClass),
        TAV_SERVICE("CreateInstance", TAVInewInstanceWithClass, NewInstanceOfClass),
        TAV_SERVICE("pluginObjectType", TAVIGetClassRef, ObjectType),
        TAV_SERVICE("RuntimeObjectIsa", TAVIObjectIsA, ObjectIsa),
        TAV_SERVICE("TAVILockObject", TAVILockObject, LockObject),
        TAV_SERVICE("TAVIUnlockObject", TAVIUnlockObject, UnlockObject),
        TAV_SERVICE("TAVILoadObjectMethod", TAVILoadObjectMethod, LoadObjectMethod),
        TAV_SERVICE("TAVILoadGlobalMethod", TAVILoadFrameworkMethod, LoadGlobalMethod),
        TAV_SERVICE("RuntimeRaiseException", TAVIRaiseException, RaiseException),
        TAV_SERVICE("PluginCallFunctionWithExceptionHandler", TAVICallFunctionWithExceptionHandler,
                    CallFunctionWithExceptionHandler),
        TAV_SERVICE("TAVIInDebugMode", TAVIInDebugMode, InDebugMode),
        TAV_SERVICE("TAVIinRuntime", TAVIinRuntime, InRuntime),
        TAV_SERVICE("TAVIYieldToTW", TAVIYieldToTW, YieldToTW),
        TAV_SERVICE("RuntimeMsgBox", TAVIMessageBox, MessageBox),

        TAV_SERVICE("TAVIBuildString", originalTAVIBuildString, BuildString),
        TAV_SERVICE("TAVIBuildStringWithEncoding", TAVIBuildStringWithEncoding, BuildStringWithEncoding),
        TAV_SERVICE("TAVILockString", TAVILockString, LockString),
        TAV_SERVICE("TAVIUnlockString", TAVIUnlockString, UnlockString),
        TAV_SERVICE("StringGetCString", TAVIGetStringContents, StringGetCString),
        TAV_SERVICE("TAVISetStringEncoding", TAVISetStringEncoding, SetStringEncoding),
        TAV_SERVICE("TAVIGetStringEncoding", TAVIGetStringEncoding, GetStringEncoding),
        TAV_SERVICE("TAVIConvertString", TAVIConvertString, ConvertString),
        TAV_SERVICE("RuntimeAddString", TAVIAddStrings, AddStrings),
        TAV_SERVICE("RuntimeStringCompare", TAVICompareStrings, StringCompare),
        TAV_SERVICE("PluginGetStringData", TAVIGetStringData, GetStringData),
        TAV_SERVICE("PluginDisposeStringData", TAVIDisposeStringData, DisposeStringData),

        TAV_SERVICE("TAVIGetPropValueInt64", TAVIGetPropValueInt64, GetProperty<int64_t>),
        TAV_SERVICE("TAVIGetPropValueUInt64", TAVIGetPropValueUInt64, GetProperty<uint64_t>),
        TAV_SERVICE("TAVIGetPropValueUInt32", TAVIGetPropValueUInt32, GetProperty<uint32_t>),
        TAV_SERVICE("TAVIGetPropValueUInt16", TAVIGetPropValueUInt16, GetProperty<uint16_t>),
        TAV_SERVICE("TAVIGetPropValueInt16", TAVIGetPropValueInt16, GetProperty<int16_t>),
        TAV_SERVICE("TAVIGetPropValueInt8", TAVIGetPropValueInt8, GetProperty<int8_t>),
        TAV_SERVICE("TAVIGetPropValueSingle", TAVIGetPropValueSingle, GetProperty<float>),
        TAV_SERVICE("TAVIGetPropValuePtr", TAVIGetPropValuePtr, GetProperty<void*>),
        TAV_SERVICE("TAVIGetPropValueInt", TAVIGetPropValueInt32, GetProperty<int32_t>),
        TAV_SERVICE("TAVIGetPropValueBool", TAVIGetPropValueBoolean, GetProperty<bool>),
        TAV_SERVICE("TAVIGetPropValueDouble", TAVIGetPropValueDouble, GetProperty<double>),
        TAV_SERVICE("TAVIGetPropValueString", TAVIGetPropValueString, GetProperty<TAVIstringStruct*>),
        TAV_SERVICE("TAVIGetPropValueObject", TAVIGetPropValueObject, GetProperty<TAVIobjectStruct*>),
        TAV_SERVICE("TAVIGetPropValueColor", TAVIGetPropValueColor, GetProperty<uint32_t>),
        TAV_SERVICE("TAVIGetPropValueCurrency", TAVIGetPropValueCurrency, GetProperty<int64_t>),
        TAV_SERVICE("TAVIGetPropValueInteger", TAVIGetPropValueInteger, GetProperty<int32_t>),
        TAV_SERVICE("TAVIGetPropValueUInteger", TAVIGetPropValueUInteger, GetProperty<uint32_t>),

        TAV_SERVICE("TAVISetPropValueInt64", TAVISetPropValueInt64, SetProperty<int64_t>),
        TAV_SERVICE("TAVISetPropValueUInt64", TAVISetPropValueUInt64, SetProperty<uint64_t>),
        TAV_SERVICE("TAVISetPropValueUInt32", TAVISetPropValueUInt32, SetProperty<uint32_t>),
        TAV_SERVICE("TAVISetPropValueInt16", TAVISetPropValueInt16, SetProperty<int16_t>),
        TAV_SERVICE("TAVISetPropValueUInt16", TAVISetPropValueUInt16, SetProperty<uint16_t>),
        TAV_SERVICE("TAVISetPropValueInt8", TAVISetPropValueInt8, SetProperty<int8_t>),
        TAV_SERVICE("TAVISetPropValueString", TAVISetPropValueString, SetProperty<TAVIstringStruct*>),
        TAV_SERVICE("TAVISetPropValueDouble", TAVISetPropValueDouble, SetProperty<double>),
        TAV_SERVICE("TAVISetPropValueObject", TAVISetPropValueObject, SetProperty<TAVIobjectStruct*>),
        TAV_SERVICE("TAVISetPropValueInt", TAVISetPropValueInt32, SetProperty<int32_t>),
        TAV_SERVICE("TAVISetPropValueBoolean", TAVISetPropValueBoolean, SetProperty<bool>),
        TAV_SERVICE("TAVISetPropValueColor", TAVISetPropValueColor, SetProperty<uint32_t>),
        TAV_SERVICE("TAVISetPropValueCurrency", TAVISetPropValueCurrency, SetProperty<int64_t>),
        TAV_SERVICE("TAVISetPropValueInteger", TAVISetPropValueInteger, SetProperty<int32_t>),
        TAV_SERVICE("TAVISetPropValueUInteger", TAVISetPropValueUInteger, SetProperty<uint32_t>),
    };
    return table;
}

#undef TAV_SERVICE

}  // namespace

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
    lookups_.clear();
    currentPlugin_.clear();
    announcedVersion_ = 0;
    registrations_.clear();
    registrationErrors_.clear();
    methods_.clear();
    globalMethods_.clear();
    globalCalls_.clear();
    classes_.clear();
    InstallBuiltins();
}

TAVIfunction Host::Resolve(const char* serviceName) {
    Host& host = Instance();
    if (!serviceName) return nullptr;
    host.lookups_.emplace_back(serviceName);
    if (host.config_.hiddenServices.count(serviceName)) return nullptr;
    if (!host.config_.version && std::string_view(serviceName) == TAVI_VERSION_SERVICE) return nullptr;
    const auto& table = ServiceTable();
    auto found = table.find(serviceName);
    return found == table.end() ? nullptr : found->second;
}

bool Host::Provides(std::string_view serviceName) const { return ServiceTable().count(serviceName) != 0; }

size_t Host::LookupCount(std::string_view serviceName) const {
    return static_cast<size_t>(std::count(lookups_.begin(), lookups_.end(), serviceName));
}

TAVIstringStruct* Host::NewString(std::string_view bytes, uint32_t encoding) {
    return services::BuildStringWithEncoding(bytes.data(), static_cast<uint32_t>(bytes.size()), encoding);
}

void Host::Release(TAVIstringStruct* string) { services::UnlockString(string); }
void Host::Release(TAVIobjectStruct* object) { services::UnlockObject(object); }

std::string Host::Bytes(TAVIstringStruct* handle) {
    HostString* string = LiveString(handle, "Bytes");
    return string ? std::string(string->view()) : std::string();
}

uint32_t Host::Encoding(TAVIstringStruct* handle) { return services::GetStringEncoding(handle); }

}  // namespace tavhost
