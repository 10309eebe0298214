// The test plug-in: raising host exceptions.
#include <new>
#include <string>
#include <stdexcept>
#include <typeinfo>

#include "errors.h"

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

// Throws the C++ exception named by `kind` inside the translation; answers
// what the translation returned.
int probe_Translate(const char* kind) {
    return WithHostExceptions(
        [&]() -> int {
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
        },
        0);
}

}  // extern "C"
