// The working member of the extension of "Application": the program's
// command-line arguments, as the system kept them when it started the
// program. The other members answer fixed values (process_declarations.cpp).
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "arrays.h"
#include "command_line.h"
#include "process_methods.h"
#include "text.h"

namespace {

constexpr const char* kCommandLinePath = "/proc/self/cmdline";
// One read of at most this many bytes; a longer command line is cut there.
constexpr size_t kCommandLineBytes = 65535;

class OpenFile {
public:
    explicit OpenFile(const char* path) : fd_(open(path, O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile() {
        if (fd_ >= 0) close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

struct FreeBuffer {
    void operator()(char* buffer) const { std::free(buffer); }
};

}  // namespace

// Nil when the command line cannot be read; otherwise argument 0 first, up
// to the first empty argument.
TAVIarrayStruct* ArgumentsQVR(TAVIobjectStruct*) {
    OpenFile file(kCommandLinePath);
    if (file.fd() < 0) return nullptr;
    std::unique_ptr<char, FreeBuffer> buffer(static_cast<char*>(std::calloc(kCommandLineBytes, 1)));
    if (!buffer) return nullptr;
    ssize_t got = read(file.fd(), buffer.get(), kCommandLineBytes);
    if (got < 0) return nullptr;
    TAVIStringArray* arguments = TAVICreateArrayString(-1);
    if (!arguments) return nullptr;
    ForEachArgument(buffer.get(), static_cast<size_t>(got), [&](const char* argument, size_t length) {
        TAVIstringStruct* text = TAVIBuildUnicodeString(argument, static_cast<int64_t>(length), kTAVIEncodingUTF8);
        if (!text) return;
        TAVIAppendArrayValue(arguments, text);
        TAVIUnlockString(text);
    });
    return arguments;
}
