// A room of the host: one concern (strings, objects, memory blocks, ...) that
// adds its services, classes and global methods. The rooms are listed once,
// in rooms.def; nothing else in the host knows them.
#ifndef TAVORA_DEVHOST_CORE_ROOM_H
#define TAVORA_DEVHOST_CORE_ROOM_H

#include "core/service_table.h"

namespace tavhost {

struct Room {
    const char* name;
    // Adds the room's services; called once per process.
    void (*addServices)(ServiceTable& table);
    // Called whenever a host starts, after every value of the last one is gone:
    // adds the room's classes and global methods and sets its state afresh.
    void (*start)();
    // Called before each plug-in's entry point runs, for what the runtime has
    // in place by the time it loads plug-ins; null for a room with nothing
    // to do then.
    void (*pluginStarting)() = nullptr;
};

#define TAV_ROOM(name) extern const Room name##Room;
#include "core/rooms.def"
#undef TAV_ROOM

}  // namespace tavhost

#endif
