// Reading a child's two output pipes to their end, for tests that run a
// program or a forked host and look at what it wrote.
#ifndef TAVORA_TESTS_PIPE_READER_H
#define TAVORA_TESTS_PIPE_READER_H

#include <poll.h>
#include <unistd.h>

#include <string>

namespace tavtest {

// Appends what arrives on `first` and `second` to the two sinks until both
// are closed, and closes them. False when nothing arrives for `patienceMs`
// (-1: wait for ever); the descriptors still open are closed then too.
inline bool ReadBothToTheEnd(int first, int second, std::string& firstSink, std::string& secondSink,
                             int patienceMs = -1) {
    pollfd fds[2] = {{first, POLLIN, 0}, {second, POLLIN, 0}};
    std::string* sinks[2] = {&firstSink, &secondSink};
    bool ended = true;
    for (int open = 2; open > 0;) {
        if (poll(fds, 2, patienceMs) <= 0) {
            ended = false;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(got));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd& fd : fds)
        if (fd.fd >= 0) close(fd.fd);
    return ended;
}

}  // namespace tavtest

#endif
