// "EnvironmentQVR": the portable face of the process environment. This
// system takes no snapshot, so the class behaves as an empty environment
// that accepts changes without effect; its fixed answers are in
// process_declarations.cpp.
#include "arrays.h"
#include "process_methods.h"

void EnvironmentConstructor(TAVIobjectStruct* instance) {
    auto* data = static_cast<EnvironmentData*>(TAVIGetPluginData(instance));
    if (!data) return;
    data->count = 0;
    data->storage = nullptr;
    EnvironmentUpdate(instance);
}

// The snapshot would be taken here.
void EnvironmentUpdate(TAVIobjectStruct*) {}

TAVIarrayStruct* EnvironmentLines(TAVIobjectStruct*) { return TAVICreateArrayString(-1); }

TAVIarrayStruct* EnvironmentNames(TAVIobjectStruct*) { return TAVICreateArrayString(-1); }
