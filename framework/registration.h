// Registration of declarations with the host.
//
// A plug-in writes its records once, in the current layout, and hands them to
// these operations from its PluginEntry. They stamp the record version the
// host announced, convert records to the version-9 layout for old hosts, and
// on hosts from 2013.0 up to 3000.0, which no longer take class extensions and
// global methods the old way, turn both into modules whose declarations are
// rewritten into the "extends" and "assigns" forms.
//
// Every record handed over, every converted sub-array, synthesized module,
// module name and rewritten declaration stays allocated for the life of the
// library: the host keeps pointing into them.
#ifndef TAVORA_FRAMEWORK_REGISTRATION_H
#define TAVORA_FRAMEWORK_REGISTRATION_H

#include "binding.h"
#include "errors.h"
#include "guarded_entry.h"

// A plug-in function as a record hands it to the host: an escaping C++
// exception becomes the matching host exception (RaiseCurrentException) and
// the host gets a neutral answer. Guard<F> keeps F's type, for typed fields
// such as constructors; Fn<F>() is the untyped word of method and property
// records.
template <auto Function>
constexpr auto Guard = tavi::GuardedEntry<Function, &RaiseCurrentException>::entry;

template <auto Function>
TAVIfunction Fn() {
    return reinterpret_cast<TAVIfunction>(Guard<Function>);
}

// Framework-internal console bits a plug-in may set instead of the host's
// console flags; translated by FixConsoleFlags before registration.
constexpr uint32_t kConsoleBitSafe = 0x40000;  // becomes kTAVIFlagConsoleSafe
constexpr uint32_t kConsoleBitOnly = 0x80000;  // becomes kTAVIFlagConsoleOnly
constexpr uint32_t kHostConsoleFlags = kTAVIFlagConsoleSafe | kTAVIFlagConsoleOnly;
// Marks a method record that was moved into a synthesized module.
constexpr uint32_t kMovedIntoModuleFlag = 0x10;

// Buffer sizes, NUL included: longer text is cut, never overrun.
constexpr size_t kModuleNameCapacity = 100;
constexpr size_t kDeclarationCapacity = 1000;

// Synthesized module records are this many words, all zero after word 3.
constexpr size_t kSynthesizedModuleWords = 24;

extern "C" {

// Each answers what the host's registration service answered, or 0 when
// nothing was registered.
int32_t MyTAVIRegisterClass(TAVIclassDefinition* record);
int32_t MyTAVIRegisterClassExtension(TAVIclassDefinition* record);
int32_t MyTAVIRegisterModule(TAVImoduleDefinition* record);
int32_t MyTAVIRegisterControl(TAVIcontrol* record);
int32_t MyTAVIRegisterInterface(TAVIinterfaceDefinition* record);
// One global method, handed over unchanged.
int32_t MyTAVIRegisterMethod(TAVImethodDefinition* record);
// Global methods one by one, or on hosts that take module forms one module
// named after the part ("ProbeGlobalsQVR"); answers the last host answer.
int32_t MyTAVIRegisterMethodArray(TAVImethodDefinition* methods, uint32_t count);
int32_t MyTAVIRegisterDBEngine(void* record);
// Database cursors are not registered by plug-ins; kept for the SDK's shape.
int32_t MyTAVIRegisterDBCursor(void* record);

}  // extern "C"

// The class extension as a module "<Class><part>ExtensionQVR" whose members
// take the extended object as their first parameter. Nothing is registered
// for an extension without methods.
int32_t BuildTavoraModule(TAVIclassDefinition* extension);

// Rewrites for module members; new heap strings the caller frees (or keeps
// for the life of the library), null on a null argument or no memory.
// "FrontmostQVR as Boolean" on Application gives
// "FrontmostQVR(extends ref as Application) as Boolean".
char* AddClassParameter(const char* declaration, const char* className);
// The setter's form: "FrontmostQVR(extends ref as Application, assigns value as Boolean)".
char* AddClassParameterAssign(const char* declaration, const char* className);

// A new zeroed heap record (released with free) holding the record in the
// version-9 layout, with its sub-arrays copied into version-9 records that
// stay allocated for the life of the library; the plug-in's events are
// pointed at their copies. Null for a null record, or when memory ran out:
// then nothing was changed or kept.
TAVIclassDefinition* FixClass(TAVIclassDefinition* record);
TAVImoduleDefinition* FixModule(TAVImoduleDefinition* record);
TAVIcontrol* FixControl(TAVIcontrol* record);
TAVIinterfaceDefinition* FixInterface(TAVIinterfaceDefinition* record);

// Translates the framework's console bits into the host's console flags
// (hosts from 2010.029 on) and clears them, on the flags of the record and of
// every method and property in it.
void FixConsoleFlags(TAVIclassDefinition* record);
void FixConsoleFlags(TAVImoduleDefinition* record);
void FixConsoleFlags(TAVIcontrol* record);
void FixConsoleFlags(TAVImethodDefinition* methods, uint32_t count);
// Clears both the console bits and the host's console flags on the same words.
void RemoveConsoleFlags(TAVIclassDefinition* record);
void RemoveConsoleFlags(TAVImoduleDefinition* record);
void RemoveConsoleFlags(TAVIcontrol* record);
void RemoveConsoleFlags(TAVImethodDefinition* methods, uint32_t count);

// The instance data size the host is told: the next multiple of 16.
uint32_t AlignedDataSize(uint32_t size);

// Whether the host takes class extensions and global methods as modules.
bool HostTakesModuleForms();

#endif
