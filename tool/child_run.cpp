/*
 * Runs this same program again as a child process with a command line the caller chooses, and
 * passes the tool's own arguments to it by another route. RunInChild writes those arguments, each
 * ended by a zero byte, into an anonymous memory file. It names that file's descriptor in an
 * environment variable, then forks, execs /proc/self/exe and waits for the child's status. In the
 * child, TakeForwardedArguments reads the variable, removes it, reads the file to its end and
 * splits the bytes back into arguments. SplitList is a separate helper that splits a
 * comma-separated string.
 */
#include "child_run.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace tavtool {

namespace {

// Names the inherited descriptor that holds the tool's arguments, each
// followed by a zero byte.
constexpr const char* kArgumentsVariable = "TAVTOOL_ARGUMENTS_FD";
constexpr const char* kThisProgram = "/proc/self/exe";

// Loops because write may store fewer bytes than asked. A call interrupted by a signal is retried;
// any other error, or a write of zero bytes, returns false.
bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// The pointers point into the strings' own buffers, so `texts` must outlive their use and stay
// unchanged until execve reads them. The trailing null ends the array, as execve requires.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

// Starts with one empty item, so an empty list or a trailing comma still yields an item: "a,"
// gives "a" and "".
std::vector<std::string> SplitList(const std::string& list) {
    std::vector<std::string> items(1);
    for (char c : list) {
        if (c == ',') items.emplace_back();
        else items.back() += c;
    }
    return items;
}

std::optional<int> RunInChild(const std::vector<std::string>& commandLine,
                              const std::vector<std::string>& toolArguments, std::string& error) {
    // A memory file rather than a pipe: the child reads it whenever it
    // likes, however long the arguments are.
    int fd = memfd_create("tavtool-arguments", 0);
    if (fd < 0) {
        error = std::string("cannot hold the arguments for the child: ") + std::strerror(errno);
        return std::nullopt;
    }
    std::string bytes;
    // Each argument ends with a zero byte, so ["a", ""] becomes a, zero, zero, and the empty
    // argument comes back intact in the child.
    for (const std::string& argument : toolArguments) bytes += argument + '\0';
    // The offset goes back to the start because the child inherits this same open file, offset
    // included, and reads from wherever that offset stands.
    if (!WriteAll(fd, bytes) || lseek(fd, 0, SEEK_SET) != 0) {
        error = std::string("cannot hold the arguments for the child: ") + std::strerror(errno);
        close(fd);
        return std::nullopt;
    }
    // Everything the child needs is built before it exists.
    std::vector<std::string> argv = commandLine;
    std::vector<std::string> env;
    const std::string assignment = std::string(kArgumentsVariable) + "=";
    // Any inherited assignment of the variable is dropped, so the child sees exactly one, naming
    // this descriptor.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, assignment.c_str(), assignment.size()) != 0) env.emplace_back(*e);
    env.push_back(assignment + std::to_string(fd));
    std::vector<char*> argvPointers = Pointers(argv);
    std::vector<char*> envPointers = Pointers(env);

    // Output this process has buffered is written now, so it appears before the child's output
    // rather than after the child has run.
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        // execve returns only on failure. The child then reports with raw writes and leaves with
        // _exit, so the parent's stdio buffers and exit handlers are not run a second time.
        execve(kThisProgram, argvPointers.data(), envPointers.data());
        const char* reason = std::strerror(errno);
        (void)!write(STDERR_FILENO, "tavtool: cannot start the child: ", 33);
        (void)!write(STDERR_FILENO, reason, std::strlen(reason));
        (void)!write(STDERR_FILENO, "\n", 1);
        _exit(127);
    }
    // Both outcomes of fork reach this line in the parent, so its copy of the descriptor is closed
    // either way; the child holds its own.
    close(fd);
    if (child < 0) {
        error = std::string("cannot start the child: ") + std::strerror(errno);
        return std::nullopt;
    }
    int status = 0;
    // Retries when a signal interrupts the wait; any other failure leaves the child's status
    // unknown.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            error = std::string("lost the child: ") + std::strerror(errno);
            return std::nullopt;
        }
    }
    // A child ended by signal 9 gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

// Nullopt when the variable is absent, which is what tells a process not started by RunInChild
// apart from one that was.
std::optional<std::vector<std::string>> TakeForwardedArguments() {
    const char* text = std::getenv(kArgumentsVariable);
    if (!text) return std::nullopt;
    const int fd = std::atoi(text);
    // Gone before any plug-in runs: the call sees the environment the tool was given.
    unsetenv(kArgumentsVariable);
    std::string bytes;
    char buffer[4096];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // Reads until end of file or an error; an error keeps whatever was read so far.
        if (got <= 0) break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    std::vector<std::string> arguments;
    // Each zero byte ends one argument, and a last piece without one still counts. An empty file
    // gives an empty list, not nullopt.
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find('\0', at);
        if (end == std::string::npos) end = bytes.size();
        arguments.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    return arguments;
}

}  // namespace tavtool
