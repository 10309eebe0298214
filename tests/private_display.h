// An X server of a program's own, for tests and benchmarks that read whole
// screens: nothing else draws on it, so the pattern painted on its root
// window is all that it shows. The server dies with the program that started
// it, even when that program is killed.
#ifndef TAVORA_TESTS_PRIVATE_DISPLAY_H
#define TAVORA_TESTS_PRIVATE_DISPLAY_H

#include <sys/types.h>

#include <cstdint>
#include <string>

struct _XDisplay;

namespace tavtest {

// A colour of the pattern, 0xRRGGBB, at a pixel of the screen.
using ScreenPattern = uint32_t (*)(int x, int y);

class PrivateDisplay {
public:
    // Starts Xvfb with one screen of that size, 24 bits deep, and without
    // the shared-memory extension unless `sharedMemory`, as a remote X server
    // is; name() stays empty when the server could not be started within a
    // few seconds.
    PrivateDisplay(int width, int height, bool sharedMemory = true);
    // Stops the server.
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // ":N", for DISPLAY.
    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Makes `pattern` the root window's background, which the server draws
    // again whenever the root is exposed; true once the server has drawn it.
    // Pattern colours are pixel values as they stand: the screen must be
    // TrueColor with 8 bits each of red, green and blue, or nothing is painted.
    bool PaintRoot(ScreenPattern pattern);

private:
    void Start();

    int width_;
    int height_;
    bool sharedMemory_;
    pid_t pid_ = -1;
    std::string name_;
    _XDisplay* painter_ = nullptr;  // kept open while the server runs
};

}  // namespace tavtest

#endif
