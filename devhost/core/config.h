// What kind of host the development host stands in for, set when it starts.
#ifndef TAVORA_DEVHOST_CORE_CONFIG_H
#define TAVORA_DEVHOST_CORE_CONFIG_H

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace tavhost {

enum class AppKind { Desktop, Console, Web };

struct HostConfig {
    std::optional<double> version = 2019.02;  // nullopt: the host has no "TAVIGetTWVersion"
    AppKind app = AppKind::Desktop;
    std::set<std::string> hiddenServices;      // by lookup name: looked up, but answered with null
    std::set<std::string> hiddenGlobalMethods; // by name: "DefineEncoding"
    bool debugMode = false;
    bool inRuntime = true;
    // Memory blocks larger than this cannot be allocated, as on a host out of memory.
    std::optional<uint32_t> memoryBlockByteLimit;

    // Pictures (devhost/graphics). A desktop host's plain pictures are GdkPixmaps
    // on the display, reachable only through a description of type 6.
    bool pixmapPictures = false;
    // Console and web hosts give pictures a graphics object (drawing with GD).
    bool consoleGraphics = false;
    // Pictures whose pixels (width x height x 4 bytes) are larger than this
    // cannot be allocated, as on a host out of memory.
    std::optional<uint64_t> pictureByteLimit;

    // Controls (devhost/controls). What a new control starts with.
    std::string defaultControlCaption = "Untitled";
    std::string defaultControlFont = "System";
    int32_t defaultControlFontSize = 0;  // 0: the system's size
    // The window the controls sit in: its pixmap's size in pixels.
    int32_t controlWindowWidth = 640;
    int32_t controlWindowHeight = 480;
};

}  // namespace tavhost

#endif
