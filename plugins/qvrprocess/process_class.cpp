// "ProcessQVR": the process enumeration is always exhausted on this system,
// so an instance never stands for a process and its members answer fixed
// values (process_declarations.cpp). What does work goes through the shared
// methods: the program's own process ID and the scheduling priority of any
// process.
#include <sys/resource.h>
#include <unistd.h>

#include "process_methods.h"

// Visible and FrontProcess cannot be changed here; the refusal is kept where
// the program looks for it, in Lasterror.
void ProcessRefuseAssignment(TAVIobjectStruct* instance, intptr_t, bool) {
    if (auto* data = static_cast<ProcessData*>(TAVIGetPluginData(instance))) data->lasterror = kRefused;
}

int32_t ProcessCurrentProcessID() { return static_cast<int32_t>(getpid()); }

// The nice value; -1 both for a failure and for a process whose nice value
// is -1, as the system answers it.
int32_t ProcessPriority(int32_t processID) {
    return getpriority(PRIO_PROCESS, static_cast<id_t>(processID));
}

// The system's refusal (a process that does not exist, or a priority this
// program may not raise) is not reported; a program reads the priority back.
void ProcessSetPriority(int32_t processID, int32_t value) {
    setpriority(PRIO_PROCESS, static_cast<id_t>(processID), value);
}
