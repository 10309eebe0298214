// The X display of the host: a desktop host's toolkit has it open before any
// plug-in loads, so that plug-ins drawing or reading the screen through GDK
// find it open; console and web hosts have none.
#ifndef TAVORA_DEVHOST_GRAPHICS_DISPLAY_H
#define TAVORA_DEVHOST_GRAPHICS_DISPLAY_H

namespace tavhost::graphics {

// Opens the display named by DISPLAY as GDK's default, once per process;
// false when there is none to open.
bool DisplayAvailable();

}  // namespace tavhost::graphics

#endif
