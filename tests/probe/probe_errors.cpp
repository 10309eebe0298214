// The test plug-in: raising host exceptions.
#include <cstring>
#include <new>
#include <string>
#include <stdexcept>
#include <typeinfo>

#include "errors.h"
#include "registration.h"
#include "text.h"

extern "C" {

void probe_RaiseOutOfBounds(int64_t value, int64_t minimum, int64_t limit, const char* parameter, const char* method) {
    RaiseOutOfBoundsException(value, minimum, limit, parameter, method);
}

void probe_Raise(const char* className, const char* message, int errorNumber) {
    RaiseException(className, message, kTAVIEncodingASCII, errorNumber);
}

void probe_RaiseParts(const char* className, const char* a, const char* b, const char* c) {
    RaiseException(className, a, b, c, kTAVIEncodingASCII);
}

void probe_RaiseQuickTime() { RaiseQuickTimeException(); }

}  // extern "C"

namespace {

// Throws the C++ exception named by `kind`; answers 1 when it names none.
int Throw(const char* kind) {
    std::string k = kind;
    if (k == "bad_alloc") throw std::bad_alloc();
    if (k == "out_of_range") throw std::out_of_range("index 7 out of range");
    if (k == "overflow_error") throw std::overflow_error("too many");
    if (k == "invalid_argument") throw std::invalid_argument("not a number");
    if (k == "runtime_error") throw std::runtime_error("went wrong");
    if (k == "bad_cast") throw std::bad_cast();
    if (k == "exception") throw std::exception();
    if (k == "int") throw 42;
    return 1;
}

// A member as the host calls it: it holds a view of its argument, and its
// answer is a new string, unless it throws.
TAVIstringStruct* EchoOrThrow(TAVIstringStruct* text, const char* kind) {
    twText held(text);
    Throw(kind);
    const char* utf8 = held.GetUTF8();
    return BuildTaggedString(utf8, static_cast<uint32_t>(std::strlen(utf8)), kTAVIEncodingUTF8);
}

}  // namespace

extern "C" {

// Throws inside the translation; answers what the translation returned.
int probe_Translate(const char* kind) {
    return WithHostExceptions([&]() -> int { return Throw(kind); }, 0);
}

// The member through the guard every registered function is wrapped in.
extern TAVIstringStruct* (*const probe_GuardedEchoOrThrow)(TAVIstringStruct*, const char*) = Guard<EchoOrThrow>;

}  // extern "C"
