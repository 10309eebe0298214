// qvrutil's console members on real streams, and the checks of whether a file
// is free for exclusive read-write use.
//
// The console members work on the process's own standard input and output,
// which are not this test program's to consume, so each case runs them in a
// forked child whose standard input is a pipe or a pseudo-terminal and whose
// standard output is a pipe read here. The child reports what the members
// answered over a pipe of its own and leaves with _exit, so stdio flushes
// nothing for it: what reaches its output was flushed by the members.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "pipe_reader.h"
#include "qvrutil_fixture.h"

namespace tavtest {
namespace {

using namespace std::string_literals;

// ---- Children on real streams ----------------------------------------------

// Where a child's standard input comes from.
enum class Input {
    EndedPipe,  // a pipe holding the input, closed after it: the input ends
    OpenPipe,   // a pipe holding the input and left open: more may come
    Terminal,   // a pseudo-terminal whose other side has typed the input
};

struct ChildOutcome {
    std::vector<std::string> said;  // the child's report, item by item
    std::string written;            // what reached its standard output
    bool finished = false;          // it ended by itself, with status 0
};

// A hung member would hang the test; past this the child is killed instead.
constexpr int kChildPatienceMs = 20000;

bool WriteAll(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t done = write(fd, bytes, length);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes += done;
        length -= static_cast<size_t>(done);
    }
    return true;
}

// Report items travel as a 4-byte length and their bytes, so that any bytes fit.
std::string Framed(const std::vector<std::string>& items) {
    std::string framed;
    for (const std::string& item : items) {
        uint32_t length = static_cast<uint32_t>(item.size());
        framed.append(reinterpret_cast<const char*>(&length), sizeof length);
        framed += item;
    }
    return framed;
}

std::vector<std::string> Unframed(const std::string& framed) {
    std::vector<std::string> items;
    for (size_t at = 0; at + sizeof(uint32_t) <= framed.size();) {
        uint32_t length;
        std::memcpy(&length, framed.data() + at, sizeof length);
        at += sizeof length;
        items.push_back(framed.substr(at, length));
        at += length;
    }
    return items;
}

// The two ends of the child's standard input: the child reads `reader`, this
// process keeps `feeder` until the child is done.
struct InputEnds {
    int reader = -1;
    int feeder = -1;
};

InputEnds MakeInput(Input source, const std::string& input) {
    InputEnds ends;
    if (source == Input::Terminal) {
        ends.feeder = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (ends.feeder < 0 || grantpt(ends.feeder) != 0 || unlockpt(ends.feeder) != 0) return ends;
        ends.reader = open(ptsname(ends.feeder), O_RDWR | O_NOCTTY | O_CLOEXEC);
    } else {
        int ends2[2];
        if (pipe2(ends2, O_CLOEXEC) != 0) return ends;
        ends = {ends2[0], ends2[1]};
    }
    if (!WriteAll(ends.feeder, input.data(), input.size())) return ends;
    // The terminal hands typed text on to its reading side a moment later;
    // the child must find it there.
    if (source == Input::Terminal && !input.empty()) {
        pollfd typed = {ends.reader, POLLIN, 0};
        poll(&typed, 1, kChildPatienceMs);
    }
    if (source == Input::EndedPipe) {
        close(ends.feeder);
        ends.feeder = -1;
    }
    return ends;
}

// Runs `body` in a child on that input; `body` answers the report items.
ChildOutcome RunInChild(Input source, const std::string& input,
                        const std::function<std::vector<std::string>()>& body) {
    ChildOutcome outcome;
    int out[2], report[2];
    if (pipe2(out, O_CLOEXEC) != 0) return outcome;
    if (pipe2(report, O_CLOEXEC) != 0) return outcome;
    InputEnds in = MakeInput(source, input);
    if (in.reader < 0) return outcome;
    // Whatever this process still buffers must not come out of the child.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t child = fork();
    if (child == 0) {
        dup2(in.reader, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        if (in.feeder >= 0) close(in.feeder);
        std::string said = Framed(body());
        _exit(WriteAll(report[1], said.data(), said.size()) ? 0 : 3);
    }
    close(in.reader);
    close(out[1]);
    close(report[1]);
    std::string framed;
    const bool killed = !tavtest::ReadBothToTheEnd(out[0], report[0], outcome.written, framed, kChildPatienceMs);
    if (killed) kill(child, SIGKILL);
    if (in.feeder >= 0) close(in.feeder);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child)
        outcome.finished = !killed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    outcome.said = Unframed(framed);
    return outcome;
}

// What the ledger of the child's host shows once the child released
// everything it was given: "clean", or the leaks and bad references.
std::string ChildLedger(uint64_t mark) {
    tavhost::Ledger& ledger = tavhost::Host::Instance().ledger();
    std::string found;
    for (const std::string& leak : ledger.LiveSince(mark)) found += "leaked " + leak + "; ";
    for (const std::string& problem : ledger.problems()) found += problem + "; ";
    return found.empty() ? "clean" : found;
}

// A host string as the report shows it: "nil", or its bytes in quotes and
// its encoding code in hex. The string is released.
std::string Shown(TAVIstringStruct* string) {
    if (!string) return "nil";
    char encoding[16];
    std::snprintf(encoding, sizeof encoding, "%X", tavhost::Encoding(string));
    std::string shown = "\"" + tavhost::Bytes(string) + "\" " + encoding;
    tavhost::Host::Instance().Release(string);
    return shown;
}

// ---- StdinQVR ------------------------------------------------------------------

using ScanIntegerFn = int32_t (*)(int32_t*);
using ScanDoubleFn = int32_t (*)(double*);
using ScanStringFn = int32_t (*)(TAVIstringStruct**);
using ReadFn = TAVIstringStruct* (*)(int32_t);
using CountFn = int32_t (*)();
using ReadyFn = bool (*)();
using ActionFn = void (*)();

enum class Step { Integer, Double, Word, Character, Read, Ready, Flush };

struct StepCall {
    Step step;
    int32_t count = 0;  // for Read
};

struct StdinCase {
    const char* what;
    Input source;
    std::string input;
    std::vector<StepCall> steps;
    // What each step answered: "count value" for the scanners, the string as
    // Shown for ReadString and Read, the number for GetCharacter, true/false
    // for IsReady, "flushed" for Flush.
    std::vector<std::string> said;
};

void PrintTo(const StdinCase& c, std::ostream* os) { *os << c.what; }

const std::string kLongWord(5000, 'w');

const StdinCase kStdinCases[] = {
    {"letters are no integer and leave the value 0", Input::EndedPipe, "abc", {{Step::Integer}}, {"0 0"}},
    {"digits and a blank are an integer and the blank stays", Input::EndedPipe, "42 ",
     {{Step::Integer}, {Step::Character}}, {"1 42", "32"}},
    {"an integer after blanks and line ends may be negative", Input::EndedPipe, "  \n -7x",
     {{Step::Integer}, {Step::Character}}, {"1 -7", "120"}},
    {"an integer at the end of input counts minus one", Input::EndedPipe, "", {{Step::Integer}}, {"-1 0"}},
    {"a double in exponent form", Input::EndedPipe, "3.25 -2.5e1", {{Step::Double}, {Step::Double}},
     {"1 3.25", "1 -25"}},
    {"letters are no double", Input::EndedPipe, "x1.5", {{Step::Double}}, {"0 0"}},
    {"a double at the end of input counts minus one", Input::EndedPipe, "", {{Step::Double}}, {"-1 0"}},
    {"words come one at a time without their blanks", Input::EndedPipe, "  first second",
     {{Step::Word}, {Step::Word}, {Step::Word}},
     {"1 \"first\" FFFF", "1 \"second\" FFFF", "-1 \"\" FFFF"}},
    {"blanks alone before the end are no word", Input::EndedPipe, " \n\t ", {{Step::Word}}, {"-1 \"\" FFFF"}},
    {"a long word comes in 4095 bytes and then the rest", Input::EndedPipe, kLongWord + " tail",
     {{Step::Word}, {Step::Word}, {Step::Word}},
     {"1 \"" + kLongWord.substr(0, 4095) + "\" FFFF", "1 \"" + kLongWord.substr(4095) + "\" FFFF",
      "1 \"tail\" FFFF"}},
    {"a zero byte inside a word keeps the bytes after it", Input::EndedPipe, "ab\0cd ef"s,
     {{Step::Word}, {Step::Word}}, {"1 \"ab\0cd\" FFFF"s, "1 \"ef\" FFFF"}},
    {"characters are bytes 0 to 255 and minus one at the end", Input::EndedPipe, "A\xFF",
     {{Step::Character}, {Step::Character}, {Step::Character}}, {"65", "255", "-1"}},
    {"a read is short only at the end of input", Input::EndedPipe, "hello world",
     {{Step::Read, 5}, {Step::Read, 100}, {Step::Read, 1}},
     {"\"hello\" FFFF", "\" world\" FFFF", "nil"}},
    {"a read of no bytes or fewer is nil and takes nothing", Input::EndedPipe, "abc",
     {{Step::Read, 0}, {Step::Read, -1}, {Step::Character}}, {"nil", "nil", "97"}},
    {"a read keeps zero bytes and bytes above 127", Input::EndedPipe, "\0\xE9z"s, {{Step::Read, 3}},
     {"\"\0\xE9z\" FFFF"s}},
    {"the scanners and the reads share one stream", Input::EndedPipe, "12 word 2.5xyz",
     {{Step::Integer}, {Step::Word}, {Step::Double}, {Step::Read, 2}, {Step::Character}},
     {"1 12", "1 \"word\" FFFF", "1 2.5", "\"xy\" FFFF", "122"}},
    {"a pipe holding input is ready", Input::OpenPipe, "x", {{Step::Ready}}, {"true"}},
    {"an empty open pipe is not ready", Input::OpenPipe, "", {{Step::Ready}}, {"false"}},
    {"an empty terminal is not ready", Input::Terminal, "", {{Step::Ready}}, {"false"}},
    {"a terminal with a typed line is ready", Input::Terminal, "typed\n", {{Step::Ready}}, {"true"}},
    {"the end of input reads as ready", Input::EndedPipe, "", {{Step::Ready}}, {"true"}},
    {"flush drops waiting input and stops when none waits", Input::OpenPipe, std::string(3000, 'z'),
     {{Step::Flush}, {Step::Ready}}, {"flushed", "false"}},
    {"flush drops a typed line while the terminal stays open", Input::Terminal, "typed line\n",
     {{Step::Flush}, {Step::Ready}}, {"flushed", "false"}},
    {"flush ends at the end of input", Input::EndedPipe, "abc 42\n", {{Step::Flush}, {Step::Character}},
     {"flushed", "-1"}},
    {"flush leaves what the stream has already taken in", Input::EndedPipe, "12 34",
     {{Step::Character}, {Step::Flush}, {Step::Integer}}, {"49", "flushed", "1 2"}},
};

class StdinMembers : public UtilTest, public ::testing::WithParamInterface<StdinCase> {
protected:
    void SetUp() override {
        UtilTest::SetUp();
        readInteger_ = Shared<ScanIntegerFn>("StdinQVR", "ReadInteger(byref value as integer) as integer");
        readDouble_ = Shared<ScanDoubleFn>("StdinQVR", "ReadDouble(byref value as double) as integer");
        readString_ = Shared<ScanStringFn>("StdinQVR", "ReadString(byref value as string) as integer");
        getCharacter_ = Shared<CountFn>("StdinQVR", "GetCharacter as integer");
        read_ = Shared<ReadFn>("StdinQVR", "Read(count as integer) as string");
        isReady_ = Shared<ReadyFn>("StdinQVR", "IsReady as boolean");
        flush_ = Shared<ActionFn>("StdinQVR", "Flush");
    }

    // One step as the child takes it. Byref variables start with a value of
    // their own, as a program's would, so that writing them shows.
    std::string Take(const StepCall& call) const {
        char text[64];
        switch (call.step) {
            case Step::Integer: {
                int32_t value = 99;
                int32_t count = readInteger_(&value);
                std::snprintf(text, sizeof text, "%d %d", count, value);
                return text;
            }
            case Step::Double: {
                double value = 99.5;
                int32_t count = readDouble_(&value);
                std::snprintf(text, sizeof text, "%d %g", count, value);
                return text;
            }
            case Step::Word: {
                TAVIstringStruct* value = tavhost::NewString("old");
                int32_t count = readString_(&value);
                return std::to_string(count) + " " + Shown(value);
            }
            case Step::Character: return std::to_string(getCharacter_());
            case Step::Read: return Shown(read_(call.count));
            case Step::Ready: return isReady_() ? "true" : "false";
            case Step::Flush: flush_(); return "flushed";
        }
        return {};
    }

    ScanIntegerFn readInteger_ = nullptr;
    ScanDoubleFn readDouble_ = nullptr;
    ScanStringFn readString_ = nullptr;
    CountFn getCharacter_ = nullptr;
    ReadFn read_ = nullptr;
    ReadyFn isReady_ = nullptr;
    ActionFn flush_ = nullptr;
};

TEST_P(StdinMembers, AnswerFromTheirInput) {
    const StdinCase& c = GetParam();
    const uint64_t mark = host().ledger().Mark();
    ChildOutcome outcome = RunInChild(c.source, c.input, [&] {
        std::vector<std::string> said;
        for (const StepCall& call : c.steps) said.push_back(Take(call));
        said.push_back(ChildLedger(mark));
        return said;
    });
    ASSERT_TRUE(outcome.finished) << "the child did not end by itself";
    std::vector<std::string> expected = c.said;
    expected.push_back("clean");
    EXPECT_EQ(outcome.said, expected);
    EXPECT_EQ(outcome.written, "") << "reading writes nothing";
}

INSTANTIATE_TEST_SUITE_P(Console, StdinMembers, ::testing::ValuesIn(kStdinCases),
                         [](const auto& info) { return CaseName(info.param.what); });

// ---- StdoutQVR -----------------------------------------------------------------

using WriteFn = void (*)(TAVIstringStruct*);

enum class Then { Nothing, Flush, DestroyAnInstance };

struct StdoutCase {
    const char* what;
    const char* bytes;  // null: a nil string
    size_t length;
    uint32_t encoding;
    Then then;
    std::string written;
};

void PrintTo(const StdoutCase& c, std::ostream* os) { *os << c.what; }

// None of the data ends a line, so a line-buffered stream keeps it too.
const StdoutCase kStdoutCases[] = {
    {"a zero byte goes out with the rest", "a\0b", 3, kTAVIEncodingUTF8, Then::Flush, "a\0b"s},
    {"text goes out in its own encoding", "h\0i\0", 4, kTAVIEncodingUTF16, Then::Flush, "h\0i\0"s},
    {"bytes above 127 go out unchanged", "\xE9t\xE9", 3, kTAVIEncodingLatin1, Then::Flush, "\xE9t\xE9"},
    {"destroying an instance flushes", "bye", 3, kTAVIEncodingASCII, Then::DestroyAnInstance, "bye"},
    {"written bytes wait in the stream until flushed", "kept", 4, kTAVIEncodingASCII, Then::Nothing, ""},
    {"nil writes nothing", nullptr, 0, kTAVIEncodingNone, Then::Flush, ""},
};

class StdoutMembers : public UtilTest, public ::testing::WithParamInterface<StdoutCase> {};

TEST_P(StdoutMembers, WriteTheBytesAsTheyAre) {
    const StdoutCase& c = GetParam();
    auto writeData = Shared<WriteFn>("StdoutQVR", "Write(data as string)");
    auto flush = Shared<ActionFn>("StdoutQVR", "Flush");
    TAVIstringStruct* data = c.bytes ? String(std::string_view(c.bytes, c.length), c.encoding) : nullptr;
    const uint64_t mark = host().ledger().Mark();
    ChildOutcome outcome = RunInChild(Input::EndedPipe, "", [&] {
        writeData(data);
        if (c.then == Then::Flush) flush();
        if (c.then == Then::DestroyAnInstance) host().Release(tavhost::services::NewInstance("StdoutQVR"));
        return std::vector<std::string>{ChildLedger(mark)};
    });
    ASSERT_TRUE(outcome.finished) << "the child did not end by itself";
    EXPECT_EQ(outcome.said, std::vector<std::string>{"clean"});
    EXPECT_EQ(outcome.written, c.written);
    if (data) host().Release(data);
}

INSTANTIATE_TEST_SUITE_P(Console, StdoutMembers, ::testing::ValuesIn(kStdoutCases),
                         [](const auto& info) { return CaseName(info.param.what); });

// ---- Consoles and callbacks ------------------------------------------------------

using UtilConsole = UtilTest;

TEST_F(UtilConsole, NoConsoleToAttachToOrFreeOnEitherClass) {
    for (const char* cls : {"StdoutQVR", "StdinQVR"}) {
        SCOPED_TRACE(cls);
        auto attach = Shared<int32_t (*)(int32_t)>(cls, "AttachConsole(ProcessID as integer = -1) as integer");
        auto freeConsole = Shared<int32_t (*)()>(cls, "FreeConsole as integer");
        EXPECT_EQ(attach(-1), -1);
        EXPECT_EQ(attach(getpid()), -1);
        EXPECT_EQ(freeConsole(), -1);
    }
}

using InputCallback = int (*)(void*, char*, int);
using OutputCallback = int (*)(void*, const char*, int);

TEST_F(UtilConsole, CallbacksHandedOutByAddressConsumeOutputAndGiveNoInput) {
    int32_t in = Global<int32_t (*)()>("ReturnInPtrQVR as Integer")();
    int32_t out = Global<int32_t (*)()>("ReturnOutPtrQVR as Integer")();
    int32_t err = Global<int32_t (*)()>("ReturnErrPtrQVR as Integer")();
    ASSERT_NE(in, 0);
    ASSERT_NE(out, 0);
    ASSERT_NE(err, 0);
    EXPECT_NE(in, out);
    EXPECT_NE(out, err);
    EXPECT_NE(in, err);

    char buffer[8];
    std::memset(buffer, 0x5A, sizeof buffer);
    EXPECT_EQ(reinterpret_cast<InputCallback>(static_cast<intptr_t>(in))(this, buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, 0x5A)) << "the buffer is not touched";

    for (int32_t address : {out, err}) {
        auto callback = reinterpret_cast<OutputCallback>(static_cast<intptr_t>(address));
        EXPECT_EQ(callback(this, "hello", 5), 5);
        EXPECT_EQ(callback(this, "", 0), 0);
    }
}

// ---- Whether a file is held open ---------------------------------------------

using ForkCheckFn = bool (*)(TAVIfolderItemStruct*);

enum class Holder { Nobody, ThisProcess, AnotherProcess, AnotherProcessShared };

struct ForkCase {
    const char* what;
    const char* name;  // in the case's folder
    enum { Missing, File, Folder } kind;
    Holder holder;
    bool held;
};

void PrintTo(const ForkCase& c, std::ostream* os) { *os << c.what; }

const ForkCase kForkCases[] = {
    {"an ordinary writable file is free", "plain.txt", ForkCase::File, Holder::Nobody, false},
    {"a missing file cannot be opened", "missing.txt", ForkCase::Missing, Holder::Nobody, true},
    {"a folder cannot be opened read-write", "folder", ForkCase::Folder, Holder::Nobody, true},
    {"a file this process locks is held", "mine.txt", ForkCase::File, Holder::ThisProcess, true},
    {"a file another process locks is held", "theirs.txt", ForkCase::File, Holder::AnotherProcess, true},
    {"a file another process holds a shared lock on is held", "shared.txt", ForkCase::File,
     Holder::AnotherProcessShared, true},
};

// Whether a new descriptor could lock the file exclusively right now.
bool LockableNow(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return locked;
}

// A child that holds a lock on a file (exclusive, or shared) until it is let go.
class LockingChild {
public:
    explicit LockingChild(const std::string& path, int operation = LOCK_EX) {
        int ready[2], release[2];
        if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(release, O_CLOEXEC) != 0) return;
        std::fflush(stdout);
        std::fflush(stderr);
        pid_ = fork();
        if (pid_ == 0) {
            int fd = open(path.c_str(), O_RDONLY);
            char locked = fd >= 0 && flock(fd, operation) == 0 ? 'L' : '-';
            close(release[1]);
            if (write(ready[1], &locked, 1) != 1) _exit(3);
            char any;
            while (read(release[0], &any, 1) > 0) {
            }
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        release_ = release[1];
        char locked = 0;
        holding_ = read(ready[0], &locked, 1) == 1 && locked == 'L';
        close(ready[0]);
    }
    ~LockingChild() {
        if (release_ >= 0) close(release_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    bool holding() const { return holding_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool holding_ = false;
};

class ForkChecks : public UtilTest {
protected:
    void SetUp() override {
        UtilTest::SetUp();
        char folder[] = "/tmp/qvrutil_console.XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        dir_ = folder;
        dataFork_ = Extension<ForkCheckFn>("folderitem", "IsFileDataForkOpenReadWriteQVR as boolean");
        resourceFork_ = Extension<ForkCheckFn>("folderitem", "IsFileResourceForkOpenReadWriteQVR as boolean");
    }
    void TearDown() override {
        std::system(("rm -rf '" + dir_ + "'").c_str());
        UtilTest::TearDown();
    }

    std::string MakeFile(const char* name, mode_t mode = 0644) {
        std::string path = dir_ + "/" + name;
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, mode);
        EXPECT_GE(fd, 0) << path;
        if (fd >= 0) {
            EXPECT_EQ(write(fd, "data", 4), 4);
            close(fd);
        }
        return path;
    }

    // The answers for the item at `path`: data fork, then resource fork.
    std::pair<bool, bool> Check(const std::string& path) {
        TAVIfolderItemStruct* item = tavhost::NewFolderItem(path);
        std::pair<bool, bool> answers{dataFork_(item), resourceFork_(item)};
        host().Release(item);
        return answers;
    }

    std::string dir_;
    ForkCheckFn dataFork_ = nullptr;
    ForkCheckFn resourceFork_ = nullptr;
};

class ForkCheckCases : public ForkChecks, public ::testing::WithParamInterface<ForkCase> {};

TEST_P(ForkCheckCases, AnswerWhetherTheFileIsFreeForExclusiveUse) {
    const ForkCase& c = GetParam();
    std::string path = dir_ + "/" + c.name;
    if (c.kind == ForkCase::File) MakeFile(c.name);
    if (c.kind == ForkCase::Folder) {
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    }

    int ours = -1;
    std::unique_ptr<LockingChild> theirs;
    if (c.holder == Holder::ThisProcess) {
        ours = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(flock(ours, LOCK_EX | LOCK_NB), 0);
    }
    if (c.holder == Holder::AnotherProcess || c.holder == Holder::AnotherProcessShared) {
        theirs = std::make_unique<LockingChild>(path, c.holder == Holder::AnotherProcess ? LOCK_EX : LOCK_SH);
        ASSERT_TRUE(theirs->holding());
    }

    std::pair<bool, bool> answers = Check(path);
    EXPECT_EQ(answers.first, c.held);
    EXPECT_FALSE(answers.second) << "there is no resource fork to hold";
    EXPECT_FALSE(tavhost::TakeException());
    if (c.kind == ForkCase::File) {
        EXPECT_EQ(LockableNow(path), c.holder == Holder::Nobody)
            << "the check neither keeps a lock nor drops the holder's";
    }
    if (ours >= 0) close(ours);
}

INSTANTIATE_TEST_SUITE_P(Console, ForkCheckCases, ::testing::ValuesIn(kForkCases),
                         [](const auto& info) { return CaseName(info.param.what); });

TEST_F(ForkChecks, AReadOnlyFileIsHeldUnlessTheUserMayWriteAnyway) {
    std::string path = MakeFile("readonly.txt", 0444);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // The superuser opens a read-only file for writing all the same, so for
    // it the file is as free as any other.
    const bool mayWriteAnyway = geteuid() == 0;
    EXPECT_EQ(Check(path).first, !mayWriteAnyway);
}

TEST_F(ForkChecks, ANilItemRaisesAndIsNotHeld) {
    EXPECT_FALSE(dataFork_(nullptr));
    std::optional<tavhost::RaisedException> raised = tavhost::TakeException();
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->className, "NilObjectException");
    EXPECT_EQ(raised->message, "folderitem is nil");
    EXPECT_EQ(raised->errorNumber, 0);

    EXPECT_FALSE(resourceFork_(nullptr)) << "the resource fork answers false for anything";
    EXPECT_FALSE(tavhost::TakeException());
}

}  // namespace
}  // namespace tavtest
