// The command line of a process as the system keeps it: every argument
// followed by a zero byte, argument 0 first.
#ifndef TAVORA_QVRPROCESS_COMMAND_LINE_H
#define TAVORA_QVRPROCESS_COMMAND_LINE_H

#include <cstddef>
#include <cstring>

// Calls `take(bytes, length)` for each argument in `length` bytes of a
// command line, in order. The list ends at an empty argument (two zero bytes
// in a row) or where the bytes end. Bytes that were cut short leave their
// last argument without its zero byte; that argument is incomplete, so it is
// left out rather than passed on as if it were the whole of it. Nothing
// beyond `length` is read.
template <class Take>
void ForEachArgument(const char* bytes, size_t length, Take take) {
    size_t at = 0;
    while (at < length && bytes[at] != '\0') {
        const void* end = std::memchr(bytes + at, '\0', length - at);
        if (!end) return;
        size_t argumentLength = static_cast<size_t>(static_cast<const char*>(end) - (bytes + at));
        take(bytes + at, argumentLength);
        at += argumentLength + 1;
    }
}

#endif
