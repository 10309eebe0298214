// Everything qvrprocess registers: the instance data of its classes and the
// functions behind each declaration, grouped as the files that define them.
// Methods of the "Application" extension take the application object first;
// strings, objects and arrays come back with one reference for the caller.
#ifndef TAVORA_QVRPROCESS_PROCESS_METHODS_H
#define TAVORA_QVRPROCESS_PROCESS_METHODS_H

#include <cstddef>
#include <cstdint>

#include "binding.h"

// Instance data of "ProcessQVR". This system fills only `lasterror`, which
// the host reads and writes itself as the property Lasterror.
struct ProcessData {
    int32_t processID;
    int32_t lasterror;  // result of the last refused property assignment
    uint32_t serialHigh;
    uint32_t serialLow;
};
static_assert(offsetof(ProcessData, lasterror) == 4, "programs compiled against the class read Lasterror at 4");

// Instance data of "EnvironmentQVR": a snapshot of the environment that this
// system never takes, so Count stays 0 and there is no storage.
struct EnvironmentData {
    int32_t count;
    void* storage;
};
static_assert(offsetof(EnvironmentData, count) == 0, "programs compiled against the class read Count at 0");

// What a refused call answers.
constexpr int32_t kRefused = -1;

// process_class.cpp: "ProcessQVR".
void ProcessRefuseAssignment(TAVIobjectStruct* instance, intptr_t, bool value);
int32_t ProcessCurrentProcessID();
int32_t ProcessPriority(int32_t processID);
void ProcessSetPriority(int32_t processID, int32_t value);

// application_extension.cpp: the extension of "Application".
TAVIarrayStruct* ArgumentsQVR(TAVIobjectStruct* application);

// globals.cpp: the global methods.
int32_t CountProcessesQVR();
void SetThreadNameQVR(TAVIstringStruct* name);

// environment.cpp: "EnvironmentQVR".
void EnvironmentConstructor(TAVIobjectStruct* instance);
TAVIarrayStruct* EnvironmentLines(TAVIobjectStruct* instance);
TAVIarrayStruct* EnvironmentNames(TAVIobjectStruct* instance);
void EnvironmentUpdate(TAVIobjectStruct* instance);

// process_declarations.cpp: the records, in the order they are registered.
int32_t RegisterProcessDeclarations();

#endif
