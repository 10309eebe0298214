// The command-line arguments a program sees through "ArgumentsQVR", on
// programs started here with known command lines: a helper that loads
// qvrprocess and writes what the member answers. The system keeps the
// command line as each argument followed by a zero byte; the member reads
// at most 65535 bytes of it, once.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAreArray;

const std::string kHelper = TAV_ARGUMENTS_HELPER_PATH;
// The helper's argument 0 in most cases: seven bytes with its zero byte.
const std::string kName = "helper";
constexpr size_t kReadBytes = 65535;

struct HelperRun {
    int status = -1;
    std::vector<std::string> arguments;  // as the helper wrote them
};

// Starts the helper with exactly `commandLine` as its arguments.
HelperRun StartHelper(const std::vector<std::string>& commandLine) {
    HelperRun run;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return run;
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        std::vector<char*> argv;
        for (const std::string& argument : commandLine) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(kHelper.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string bytes;
    char buffer[65536];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(got));
    close(out[0]);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find('\0', at);
        if (end == std::string::npos) end = bytes.size();
        run.arguments.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    return run;
}

// An argument that brings the command line after argument 0 to `total`
// bytes, zero bytes included.
std::string Filling(size_t total) { return std::string(total - (kName.size() + 1) - 1, 'x'); }

struct ArgumentsCase {
    const char* what;
    std::vector<std::string> commandLine;
    std::vector<std::string> expected;
};

void PrintTo(const ArgumentsCase& c, std::ostream* out) { *out << c.what; }

const std::string kFillsTheRead = Filling(kReadBytes);
const std::string kOneByteBeyond = Filling(kReadBytes + 1);
const std::string kFarBeyond(70000, 'y');

const ArgumentsCase kCases[] = {
    {"argument 0 alone", {kName}, {kName}},
    {"an empty argument ends the list", {kName, "a", "", "b"}, {kName, "a"}},
    {"an empty argument 0 gives an empty list", {"", "a"}, {}},
    {"UTF-8 and spaces come through as they are", {kName, "z\xC3\xA4hler", "two words", "-x"},
     {kName, "z\xC3\xA4hler", "two words", "-x"}},
    {"a command line of exactly the bytes read is read whole", {kName, kFillsTheRead}, {kName, kFillsTheRead}},
    {"an argument whose zero byte lies beyond the read is left out", {kName, kOneByteBeyond}, {kName}},
    {"a command line far beyond the read keeps the arguments read whole", {kName, "first", kFarBeyond, "last"},
     {kName, "first"}},
};

class Arguments : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(Arguments, AreTheCommandLineUpToTheFirstEmptyOne) {
    HelperRun run = StartHelper(GetParam().commandLine);
    ASSERT_EQ(run.status, 0) << "the helper exits 3 for nil, 4 for a ledger problem";
    EXPECT_THAT(run.arguments, ElementsAreArray(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(CommandLines, Arguments, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             std::string name = info.param.what;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
