// The console classes StdoutQVR and StdinQVR over the process's standard
// streams, the do-nothing console callbacks handed out by address, and
// whether a folder item's file is free for exclusive read-write use.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/select.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "blocks_and_paths.h"
#include "data.h"
#include "errors.h"
#include "util_methods.h"

namespace {

// ReadString scans into one buffer for the whole process: a word longer than
// the room before its terminator stays in the input for the next call.
constexpr size_t kWordRoom = 4096;
char gWord[kWordRoom];

// Flush drops what the descriptor holds in pieces of this size.
constexpr size_t kDiscardPiece = 1024;

// What a program gets back for bytes read from input: they are not text of
// any known encoding, so they are tagged as having none, ASCII or not.
TAVIstringStruct* InputBytes(const char* bytes, size_t length) {
    return BuildTaggedString(bytes, static_cast<uint32_t>(length), kTAVIEncodingNone);
}

}  // namespace

// Console callbacks for libraries that insist on being given some: input
// never has anything, output and errors are swallowed whole.
extern "C" {
int gsdll_stdin(void*, char*, int) { return 0; }
int gsdll_stdout(void*, const char*, int length) { return length; }
int gsdll_stderr(void*, const char*, int length) { return length; }
}

// ---- StdoutQVR

void StdoutDestructor(TAVIobjectStruct*) { std::fflush(stdout); }

void StdoutFlush() { std::fflush(stdout); }

void StdoutWrite(TAVIstringStruct* data) {
    twData bytes(data);
    if (bytes.Length() > 0) std::fwrite(bytes.GetData(), 1, bytes.Length(), stdout);
}

// There is no console to attach to or to give up on this system.
int32_t ConsoleAttach(int32_t) { return -1; }
int32_t ConsoleFree() { return -1; }

// ---- StdinQVR

void StdinFlush() {
    char scrap[kDiscardPiece];
    // At the end of input the descriptor stays readable while every read
    // answers nothing, so an empty read (or an error) ends the loop too.
    while (StdinIsReady())
        if (read(STDIN_FILENO, scrap, sizeof scrap) <= 0) break;
}

bool StdinIsReady() {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(STDIN_FILENO, &readable);
    timeval soon = {0, 1};
    return select(STDIN_FILENO + 1, &readable, nullptr, nullptr, &soon) == 1;
}

TAVIstringStruct* StdinRead(int32_t count) {
    if (count <= 0) return nullptr;
    fmFreeMemoryLater buffer(AllocateClearMemory(count));
    if (!buffer.Get()) return nullptr;
    size_t got = std::fread(buffer.Get(), 1, static_cast<size_t>(count), stdin);
    if (got == 0) return nullptr;
    return InputBytes(static_cast<const char*>(buffer.Get()), got);
}

int32_t StdinGetCharacter() { return std::fgetc(stdin); }

// The scanners write the variable whatever the outcome, and answer the
// scanner's count: 1 read, 0 no match, -1 end of input.
int32_t StdinReadInteger(int32_t* value) {
    int scanned = 0;
    int32_t count = std::scanf("%d", &scanned);
    if (value) *value = scanned;
    return count;
}

int32_t StdinReadDouble(double* value) {
    double scanned = 0.0;
    int32_t count = std::scanf("%lf", &scanned);
    if (value) *value = scanned;
    return count;
}

int32_t StdinReadString(TAVIstringStruct** value) {
    if (value && *value) {
        TAVIUnlockString(*value);
        *value = nullptr;
    }
    std::memset(gWord, 0, sizeof gWord);
    // The positions around the word give its length, so a zero byte inside
    // a word does not cut off the bytes the scan has already taken after it.
    int wordStart = 0;
    int wordEnd = 0;
    int32_t count = std::scanf(" %n%4095s%n", &wordStart, gWord, &wordEnd);
    size_t length = count == 1 && wordEnd > wordStart ? static_cast<size_t>(wordEnd - wordStart) : 0;
    TAVIstringStruct* word = InputBytes(gWord, length);
    if (value) *value = word;
    else if (word) TAVIUnlockString(word);
    return count;
}

// ---- The callbacks by address

int32_t ReturnErrPtrQVR() { return static_cast<int32_t>(reinterpret_cast<intptr_t>(&gsdll_stderr)); }
int32_t ReturnOutPtrQVR() { return static_cast<int32_t>(reinterpret_cast<intptr_t>(&gsdll_stdout)); }
int32_t ReturnInPtrQVR() { return static_cast<int32_t>(reinterpret_cast<intptr_t>(&gsdll_stdin)); }

// ---- folderitem

bool IsFileDataForkOpenReadWriteQVR(TAVIfolderItemStruct* item) {
    if (!item) {
        RaiseException("NilObjectException", "folderitem is nil", kTAVIEncodingASCII);
        return false;
    }
    twPath path(item);
    const char* unixPath = path.GetUnixPath();
    if (!unixPath) return true;
    // Opening must neither wait (a device, a FIFO) nor make a terminal ours.
    int file = open(unixPath, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) return true;
    // Our own descriptor carries the lock, so closing it drops only ours and
    // leaves any other holder's in place.
    bool held = flock(file, LOCK_EX | LOCK_NB) != 0;
    close(file);
    return held;
}

// Files here have no resource fork to hold open.
bool IsFileResourceForkOpenReadWriteQVR(TAVIfolderItemStruct*) { return false; }
