// Kept apart from its header so that Xlib's macros (None, Bool, Status...)
// stay out of the test files.
#include "private_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace tavtest {

// The server is started here; callers learn whether that worked from name().
PrivateDisplay::PrivateDisplay(int width, int height, bool sharedMemory)
    : width_(width), height_(height), sharedMemory_(sharedMemory) {
    Start();
}

// Closes the painting connection first, then stops the server and reaps it so that no zombie child
// is left.
PrivateDisplay::~PrivateDisplay() {
    if (painter_) XCloseDisplay(painter_);
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

void PrivateDisplay::Start() {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        // The death signal survives execvp, so the server receives SIGTERM when the test program
        // dies, even when it is killed outright.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(ready[0]);
        // The server's output and diagnostics go to /dev/null so they do not mix with the test's
        // own output.
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        const std::string fd = std::to_string(ready[1]);
        const std::string size = std::to_string(width_) + "x" + std::to_string(height_) + "x24";
        // -displayfd picks a free display and writes its number once the
        // server takes connections; -noreset keeps the root's background when
        // the last client leaves.
        std::vector<const char*> arguments = {"Xvfb",      "-displayfd", fd.c_str(), "-screen", "0",
                                              size.c_str(), "-nolisten",  "tcp",      "-noreset"};
        if (!sharedMemory_) arguments.insert(arguments.end(), {"-extension", "MIT-SHM"});
        arguments.push_back(nullptr);
        execvp("Xvfb", const_cast<char* const*>(arguments.data()));
        // Reached only when execvp fails; _exit skips the atexit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    // The parent closes its write end, so a server that dies early gives end of file at once
    // rather than a wait until the timeout.
    close(ready[1]);
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    // The display number is read one character at a time up to the newline, with each wait limited
    // to 10 seconds; a failed fork, a timeout, an error or end of file stops the loop. Example:
    // "12\n" gives number "12" and a name of ":12".
    char c = 0;
    while (pid_ > 0 && poll(&wait, 1, 10000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    // Digits without a closing newline are not used, so name_ stays empty in that case.
    if (c == '\n' && !number.empty()) name_ = ":" + number;
}

bool PrivateDisplay::PaintRoot(ScreenPattern pattern) {
    if (name_.empty()) return false;
    if (!painter_) painter_ = XOpenDisplay(name_.c_str());
    if (!painter_) return false;
    const int screen = DefaultScreen(painter_);
    Visual* visual = DefaultVisual(painter_, screen);
    // The pattern's values are written as pixels unchanged, so the colours are right only with
    // this 0xRRGGBB layout.
    if (DefaultDepth(painter_, screen) != 24 || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
        visual->blue_mask != 0xFF)
        return false;
    // Four bytes per pixel, matching the 32-bit pad passed to XCreateImage; with bytes_per_line
    // given as 0, Xlib works out the row length itself.
    char* data = static_cast<char*>(std::calloc(size_t(width_) * size_t(height_), 4));
    XImage* image =
        data ? XCreateImage(painter_, visual, 24, ZPixmap, 0, data, unsigned(width_), unsigned(height_), 32, 0)
             : nullptr;
    if (!image) {
        std::free(data);
        return false;
    }
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) XPutPixel(image, x, y, pattern(x, y));
    const Window root = RootWindow(painter_, screen);
    // The image goes into a pixmap that becomes the root's background, so the server redraws it on
    // every exposure without a client.
    const Pixmap pixmap = XCreatePixmap(painter_, root, unsigned(width_), unsigned(height_), 24);
    GC gc = XCreateGC(painter_, pixmap, 0, nullptr);
    XPutImage(painter_, pixmap, gc, image, 0, 0, 0, 0, unsigned(width_), unsigned(height_));
    XSetWindowBackgroundPixmap(painter_, root, pixmap);
    XClearWindow(painter_, root);
    // Once the pixmap is set as the background, the GC and the pixmap can be freed at once; the
    // root keeps its background.
    XFreeGC(painter_, gc);
    XFreePixmap(painter_, pixmap);
    XDestroyImage(image);  // frees `data` too
    // Waits until the server has handled every request, so the root has been drawn by the time
    // true is returned.
    XSync(painter_, False);
    return true;
}

}  // namespace tavtest
