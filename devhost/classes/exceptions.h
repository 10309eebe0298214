// Exceptions of the host: the exception classes, and the one exception a
// plug-in call may leave for the program's handler.
#ifndef TAVORA_DEVHOST_CLASSES_EXCEPTIONS_H
#define TAVORA_DEVHOST_CLASSES_EXCEPTIONS_H

#include <cstdint>
#include <optional>
#include <string>

#include "tavi_host.h"

namespace tavhost {

struct RaisedException {
    std::string className;
    std::string message;  // as UTF-8
    int32_t errorNumber = 0;
};

// Hands an exception to the host, which keeps it until it is taken; a second
// raise in the same call replaces the first.
void Raise(TAVIobjectStruct* exception);

// The exception raised by the last plug-in call, if any; taking it drops the
// host's reference.
std::optional<RaisedException> TakeException();

// Raises a new exception of a host class with a UTF-8 message, as the host
// itself does for the errors it finds.
void RaiseNew(const char* className, const std::string& message, int32_t errorNumber = 0);

}  // namespace tavhost

#endif
