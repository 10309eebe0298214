// Running a program (the tool, usually) as a shell would, with bytes on its
// standard input, and collecting what it wrote and its exit status.
#ifndef TAVORA_TESTS_PROGRAM_RUN_H
#define TAVORA_TESTS_PROGRAM_RUN_H

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pipe_reader.h"

namespace tavtest {

struct ProgramOutcome {
    int status = -1;  // the exit status; -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs `program` with `args` and `input` as its standard input, collecting
// both output streams to their end; with `oneStream` standard error goes
// into standard output's pipe, as on a terminal, and shows the order of both.
inline ProgramOutcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& input = {}, bool oneStream = false) {
    ProgramOutcome outcome;
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return outcome;
    pid_t child = fork();
    if (child == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(oneStream ? out[1] : err[1], STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // The inputs are far smaller than a pipe holds, so this never waits.
    if (!input.empty() && write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        return outcome;
    close(in[1]);
    ReadBothToTheEnd(out[0], err[0], outcome.out, outcome.err);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
    return outcome;
}

}  // namespace tavtest

#endif
