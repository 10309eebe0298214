// Exceptions of the host. A plug-in raises one by handing it to the host; the
// program's handler receives it once the plug-in's function has returned.
#include "classes/exceptions.h"

#include "classes/objects.h"
#include "classes/strings.h"
#include "core/host.h"
#include "core/room.h"

namespace tavhost {

namespace {

// The exception waiting for the program's handler; the host holds one
// reference on it, not counted against the plug-in.
TAVIobjectStruct* gPending = nullptr;

void Hold(TAVIobjectStruct* exception) {
    services::LockObject(exception);
    if (HostObject* object = LiveObject(exception, "RuntimeRaiseException")) ++object->hostReferences;
    gPending = exception;
}

TAVIobjectStruct* Unhold() {
    TAVIobjectStruct* exception = gPending;
    gPending = nullptr;
    if (HostObject* object = LiveObject(exception, "RuntimeRaiseException")) --object->hostReferences;
    return exception;
}

}  // namespace

void Raise(TAVIobjectStruct* exception) {
    if (gPending) services::UnlockObject(Unhold());
    Hold(exception);
}

std::optional<RaisedException> TakeException() {
    if (!gPending) return std::nullopt;
    TAVIobjectStruct* exception = Unhold();
    RaisedException raised;
    HostObject* object = LiveObject(exception, "TakeException");
    if (!object) return raised;
    raised.className = object->cls->name();
    TAVIstringStruct* message = nullptr;
    if (services::GetProperty<TAVIstringStruct*>(exception, "Message", &message) && message) {
        if (HostString* string = LiveString(message, "TakeException"))
            ConvertBytes(string->view(), string->record.encoding, kTAVIEncodingUTF8, raised.message);
        services::UnlockString(message);
    }
    services::GetProperty<int32_t>(exception, "ErrorNumber", &raised.errorNumber);
    services::UnlockObject(exception);
    return raised;
}

void RaiseNew(const char* className, const std::string& message, int32_t errorNumber) {
    TAVIobjectStruct* exception = services::NewInstance(className);
    if (!exception) return;
    TAVIstringStruct* text =
        services::BuildStringWithEncoding(message.data(), static_cast<uint32_t>(message.size()), kTAVIEncodingUTF8);
    services::SetProperty<TAVIstringStruct*>(exception, "Message", text);
    services::UnlockString(text);
    services::SetProperty<int32_t>(exception, "ErrorNumber", errorNumber);
    Raise(exception);
    services::UnlockObject(exception);
}

namespace services {

void RaiseException(TAVIobjectStruct* exception) {
    if (LiveObject(exception, "RuntimeRaiseException")) Raise(exception);
}

// The host runs the function under its own handler: an exception the
// function raises stops at the handler instead of reaching the program, and
// the result tells the caller that it was caught.
int32_t CallFunctionWithExceptionHandler(void (*function)(void*), void* userData) {
    if (!function) return 0;
    TAVIobjectStruct* outer = gPending ? Unhold() : nullptr;
    function(userData);
    bool caught = gPending != nullptr;
    if (caught) services::UnlockObject(Unhold());
    if (outer) {
        Hold(outer);
        services::UnlockObject(outer);
    }
    return caught ? 1 : 0;
}

}  // namespace services

namespace {

void AddExceptionServices(ServiceTable& table) {
    using namespace services;
    table.insert({
        TAV_PROVIDE(TAVIRaiseException, RaiseException),
        TAV_PROVIDE(TAVICallFunctionWithExceptionHandler, CallFunctionWithExceptionHandler),
    });
}

void StartExceptions() {
    // The ledger has dropped every value of the last host, this one with them.
    gPending = nullptr;
    HostClass* runtimeException = AddClass("RuntimeException", FindClass("Object"));
    runtimeException->AddProperty("Message", "String");
    runtimeException->AddProperty("ErrorNumber", "Integer");
    for (const char* name : {"OutOfBoundsException", "OutOfMemoryException", "NilObjectException",
                             "UnsupportedOperationException", "IllegalCastException", "TypeMismatchException",
                             "InvalidArgumentException"})
        AddClass(name, runtimeException);
}

}  // namespace

const Room exceptionsRoom{"exceptions", &AddExceptionServices, &StartExceptions};

}  // namespace tavhost
