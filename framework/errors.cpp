/*
 * Turns plug-in errors into host exceptions. Every overload ends in the string-and-number form,
 * which creates an instance of the named class, sets its Message and ErrorNumber, raises it and
 * drops its own reference. The C-text overloads first build host strings and unlock them after
 * raising. RaiseOutOfBoundsException formats a range message, and RaiseCurrentException maps the
 * C++ exception being handled to a host class.
 */
#include "errors.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <typeinfo>

namespace {

constexpr unsigned kMessageEncoding = kTAVIEncodingASCII;

// A host string of the NUL-terminated text; the builder of the plain binding
// keeps this free of the translation below, which itself raises through here.
TAVIstringStruct* HostString(const char* text, uint32_t encoding) {
    // A null text gives no host string, and callers skip the unlock for it.
    if (!text) return nullptr;
    return BuildTaggedString(text, static_cast<uint32_t>(std::strlen(text)), encoding);
}

}  // namespace

void RaiseException(const char* className, TAVIstringStruct* message, int errorNumber) {
    TAVIobjectStruct* exception = TAVInewInstance(className);
    // A class name the host cannot instantiate falls back to RuntimeException; if that fails too,
    // nothing is raised.
    if (!exception) exception = TAVInewInstance("RuntimeException");
    if (!exception) return;
    TAVISetPropValueString(exception, "Message", message);
    TAVISetPropValueInteger(exception, "ErrorNumber", errorNumber);
    TAVIRaiseException(exception);
    // The host has been handed the exception by now, so this only drops the reference that
    // TAVInewInstance gave.
    TAVIUnlockObject(exception);
}

void RaiseException(const char* className, TAVIstringStruct* message) { RaiseException(className, message, 0); }

void RaiseException(const char* className, TAVIstringStruct* a, TAVIstringStruct* b, TAVIstringStruct* c) {
    // The join makes two new strings, ab and abc, and both are unlocked once the exception is
    // raised.
    TAVIstringStruct* ab = TAVIAddStrings(a, b);
    TAVIstringStruct* abc = TAVIAddStrings(ab, c);
    RaiseException(className, abc, 0);
    if (ab) TAVIUnlockString(ab);
    if (abc) TAVIUnlockString(abc);
}

void RaiseException(const char* className, const char* message, unsigned /*encoding*/, int errorNumber) {
    // Messages are ASCII or UTF-8 text; UTF-8 covers both.
    TAVIstringStruct* text = HostString(message, kTAVIEncodingUTF8);
    RaiseException(className, text, errorNumber);
    if (text) TAVIUnlockString(text);
}

void RaiseException(const char* className, const char* message, unsigned encoding) {
    RaiseException(className, message, encoding, 0);
}

void RaiseException(const char* className, const char* a, const char* b, const char* c, unsigned encoding) {
    TAVIstringStruct* parts[3] = {HostString(a, encoding), HostString(b, encoding), HostString(c, encoding)};
    RaiseException(className, parts[0], parts[1], parts[2]);
    for (TAVIstringStruct* part : parts)
        if (part) TAVIUnlockString(part);
}

void RaiseOutOfBoundsException(int64_t value, int64_t minimum, int64_t limit, const char* parameterName,
                               const char* methodName) {
    if (!parameterName) parameterName = "?";
    if (!methodName) methodName = "";
    // The 200 bytes cover the fixed wording, the optional "to method " and three 64-bit numbers of
    // at most 20 characters each; the two names add their own lengths.
    size_t size = std::strlen(parameterName) + std::strlen(methodName) + 200;
    char* message = static_cast<char*>(std::calloc(size, 1));
    if (!message) {
        // Without memory for the full text, a short fixed message is raised instead.
        RaiseException("OutOfBoundsException", "Out of Bounds", kMessageEncoding);
        return;
    }
    // A value at or above the minimum can only have failed on the upper side. For example, value
    // 12, minimum 0 and limit 10 gives "too big. Range is 0 to 9".
    const char* format = value >= minimum
                             ? "Parameter %s %s%s is too big. Range is %" PRId64 " to %" PRId64 ", but value is %" PRId64 "."
                             : "Parameter %s %s%s is too small. Range is %" PRId64 " to %" PRId64 ", but value is %" PRId64 ".";
    // The upper bound shown is limit - 1, and the method part appears only when the method name is
    // not empty.
    std::snprintf(message, size, format, parameterName, *methodName ? "to method " : "", methodName, minimum,
                  limit - 1, value);
    RaiseException("OutOfBoundsException", message, kMessageEncoding);
    std::free(message);
}

void RaiseQuickTimeException() {
    RaiseException("UnsupportedOperationException", "QuickTime not available on Linux.", kMessageEncoding);
}

void RaiseCurrentException() noexcept {
    // The first matching row wins, so the narrower standard classes come first.
    try {
        // Rethrowing lets the clauses below sort the active exception by type; with none active,
        // this calls std::terminate.
        throw;
    } catch (const std::bad_alloc&) {
        RaiseException("OutOfMemoryException", "Failed to allocate memory.", kMessageEncoding);
    } catch (const std::range_error& e) {
        RaiseException("OutOfBoundsException", e.what(), kMessageEncoding);
    } catch (const std::out_of_range& e) {
        RaiseException("OutOfBoundsException", e.what(), kMessageEncoding);
    } catch (const std::overflow_error& e) {
        RaiseException("OutOfBoundsException", e.what(), kMessageEncoding);
    } catch (const std::underflow_error& e) {
        RaiseException("OutOfBoundsException", e.what(), kMessageEncoding);
    } catch (const std::logic_error& e) {
        RaiseException("RuntimeException", e.what(), kMessageEncoding);
    } catch (const std::runtime_error& e) {
        RaiseException("RuntimeException", e.what(), kMessageEncoding);
    } catch (const std::bad_cast& e) {
        // bad_cast derives from neither logic_error nor runtime_error, so the earlier clauses
        // never catch it.
        RaiseException("IllegalCastException", e.what(), kMessageEncoding);
    } catch (const std::exception& e) {
        RaiseException("RuntimeException", e.what(), kMessageEncoding);
    } catch (...) {
        // Anything not derived from std::exception has no text, so a fixed message is used.
        RaiseException("RuntimeException", "Sorry, but there was an unnamed C++ Exception.", kMessageEncoding);
    }
}
