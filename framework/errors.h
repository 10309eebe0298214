// Reporting errors to the host program: an instance of a host exception class
// with its Message and ErrorNumber set, handed to the host's raise service. The
// host delivers it once the plug-in method has returned, so callers raise and
// then return a neutral value.
#ifndef TAVORA_FRAMEWORK_ERRORS_H
#define TAVORA_FRAMEWORK_ERRORS_H

#include <cstdint>
#include <exception>

#include "binding.h"

void RaiseException(const char* className, TAVIstringStruct* message, int errorNumber);
void RaiseException(const char* className, TAVIstringStruct* message);
void RaiseException(const char* className, TAVIstringStruct* a, TAVIstringStruct* b, TAVIstringStruct* c);
void RaiseException(const char* className, const char* message, unsigned encoding, int errorNumber);
void RaiseException(const char* className, const char* message, unsigned encoding);
void RaiseException(const char* className, const char* a, const char* b, const char* c, unsigned encoding);

// "Parameter index to method Item is too big. Range is 0 to 9, but value is 12."
// `limit` is one past the largest allowed value.
void RaiseOutOfBoundsException(int64_t value, int64_t minimum, int64_t limit, const char* parameterName,
                               const char* methodName);

void RaiseQuickTimeException();

// Raises the host exception that matches the C++ exception being handled;
// call it from inside a catch block.
void RaiseCurrentException() noexcept;

// Runs `work`; a C++ exception escaping it becomes a host exception and the
// result is `failed`.
template <class Work, class Result>
Result WithHostExceptions(Work work, Result failed) noexcept {
    try {
        return work();
    } catch (...) {
        RaiseCurrentException();
        return failed;
    }
}

#endif
