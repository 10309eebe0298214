// The test plug-in: a class whose objects live in the host. Its constructor
// and destructor count into exported counters and leave there what they found
// in the instance data, so tests can hold the host's calls against them.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "arrays.h"
#include "blocks_and_paths.h"
#include "probe_counter.h"
#include "probe_records.h"
#include "registration.h"

namespace {

CounterData* Data(TAVIobjectStruct* instance) { return static_cast<CounterData*>(TAVIGetPluginData(instance)); }

int32_t gLimit = 3;

}  // namespace

extern "C" {

// What the constructors and destructors saw, for the tests.
int32_t probe_CounterConstructed = 0;
int32_t probe_CounterDestructed = 0;
uint32_t probe_CounterLastMagic = 0;
int32_t probe_CounterLastLevel = 0;
int32_t probe_CounterLastSerial = 0;

}  // extern "C"

namespace {

void CounterConstruct(TAVIobjectStruct* instance) {
    CounterData* data = Data(instance);
    data->serial = ++probe_CounterConstructed;
    data->level = 7;
    data->self = data;
    data->magic = kCounterMagic;
}

// Gives back every reference the instance data holds, the ones the host
// stored for direct properties included.
void CounterDestruct(TAVIobjectStruct* instance) {
    CounterData* data = Data(instance);
    ++probe_CounterDestructed;
    probe_CounterLastMagic = data->magic;
    probe_CounterLastLevel = data->level;
    probe_CounterLastSerial = data->serial;
    if (data->label) TAVIUnlockString(data->label);
    if (data->title) TAVIUnlockString(data->title);
    if (data->partner) TAVIUnlockObject(data->partner);
    data->magic = 0;
}

// Accessors that scale by their parameter word, so a test sees that it arrived.
int32_t ScaledGet(TAVIobjectStruct* instance, intptr_t parameter) { return Data(instance)->level * parameter; }
void ScaledSet(TAVIobjectStruct* instance, intptr_t parameter, int32_t value) {
    Data(instance)->level = value / parameter;
}
int64_t WideGet(TAVIobjectStruct* instance, intptr_t parameter) { return Data(instance)->big * parameter; }
void WideSet(TAVIobjectStruct* instance, intptr_t parameter, int64_t value) { Data(instance)->big = value / parameter; }
float GainGet(TAVIobjectStruct* instance, intptr_t parameter) {
    return static_cast<float>(Data(instance)->ratio * parameter);
}
void GainSet(TAVIobjectStruct* instance, intptr_t parameter, float value) {
    Data(instance)->ratio = static_cast<double>(value) / parameter;
}
bool DisarmedGet(TAVIobjectStruct* instance, intptr_t) { return !Data(instance)->armed; }
void DisarmedSet(TAVIobjectStruct* instance, intptr_t, bool value) { Data(instance)->armed = !value; }
int32_t DoubledGet(TAVIobjectStruct* instance, intptr_t) { return Data(instance)->level * 2; }

// The caller owns the reference a getter returns; a setter keeps its own.
TAVIstringStruct* TitleGet(TAVIobjectStruct* instance, intptr_t) {
    TAVIstringStruct* title = Data(instance)->title;
    if (title) TAVILockString(title);
    return title;
}
void TitleSet(TAVIobjectStruct* instance, intptr_t, TAVIstringStruct* value) {
    CounterData* data = Data(instance);
    if (value) TAVILockString(value);
    if (data->title) TAVIUnlockString(data->title);
    data->title = value;
}

int32_t Bump(TAVIobjectStruct* instance, int32_t by) { return Data(instance)->level += by; }
int32_t NudgeGet(TAVIobjectStruct* instance, int32_t step) { return Data(instance)->level + step; }
void NudgeSet(TAVIobjectStruct* instance, int32_t step, int32_t value) { Data(instance)->level = value - step; }

int32_t Made() { return probe_CounterConstructed; }

// A new instance made by class name from inside the plug-in, as plug-ins
// build their results; its one reference passes to the caller.
TAVIobjectStruct* Create(int32_t level) {
    TAVIobjectStruct* counter = TAVInewInstance("ProbeCounterQVR");
    if (counter) Data(counter)->level = level;
    return counter;
}

TAVIstringStruct* UTF8(const std::string& bytes) {
    return TAVIBuildUnicodeString(bytes.data(), static_cast<int64_t>(bytes.size()), kTAVIEncodingUTF8);
}

// Reads the process's own standard input, as console members do: the next
// word, or nil at its end.
TAVIstringStruct* ReadWord() {
    char word[64] = "";
    if (std::scanf("%63s", word) != 1) return nullptr;
    return UTF8(word);
}

// A scanner's count, with the scanned number in `value` (0 when none).
int32_t ScanInteger(int32_t* value) {
    *value = 0;
    return std::scanf("%d", value);
}

// Replaces a byref string: the variable's reference on the old value is
// given back, the new value's passes to it.
bool Bracket(TAVIstringStruct** name, int32_t* length) {
    uint32_t size = 0;
    const char* bytes = *name ? TAVIGetStringContents(*name, &size) : nullptr;
    const std::string bracketed = "[" + std::string(bytes ? bytes : "", bytes ? size : 0) + "]";
    if (*name) TAVIUnlockString(*name);
    *name = UTF8(bracketed);
    *length = static_cast<int32_t>(bracketed.size());
    return bytes != nullptr;
}

TAVIstringStruct* Where(TAVIfolderItemStruct* item) {
    twPath path(item);
    const char* native = path.GetUnixPath();
    return native ? UTF8(native) : nullptr;
}

// The sum of a variant holding an Int32 array; 0 for anything else.
int64_t Total(TAVIobjectStruct* values) {
    auto* array = static_cast<TAVIInt32Array*>(values);
    int64_t total = 0;
    for (int32_t i = 0, last = TAVIGetArrayUBound(array); i <= last; ++i) {
        int32_t element = 0;
        TAVIGetArrayValue(array, i, &element);
        total += element;
    }
    return total;
}

// 0, 1, 4, ... for `count` elements; its one reference passes to the caller.
TAVIarrayStruct* Squares(int32_t count) {
    TAVIIntegerArray* array = TAVICreateArrayInteger(count - 1);
    for (int32_t i = 0; i < count; ++i) TAVISetArrayValue(array, i, i * i);
    return array;
}

int32_t LimitGet(intptr_t parameter) { return gLimit * parameter; }
void LimitSet(intptr_t parameter, int32_t value) { gLimit = value / parameter; }

constexpr intptr_t kScale = 10;

}  // namespace

extern "C" {

TAVIproperty probe_CounterProperties[] = {
    {nullptr, "Serial", "Integer", 6, TAVI_DIRECT_ACCESS, nullptr, offsetof(CounterData, serial), {}, 0, nullptr},
    {nullptr, "Level", "Integer", 6, TAVI_DIRECT_ACCESS, TAVI_DIRECT_ACCESS, offsetof(CounterData, level), {}, 0,
     nullptr},
    {nullptr, "Ratio", "Double", 6, TAVI_DIRECT_ACCESS, TAVI_DIRECT_ACCESS, offsetof(CounterData, ratio), {}, 0,
     nullptr},
    {nullptr, "Label", "String", 6, TAVI_DIRECT_ACCESS, TAVI_DIRECT_ACCESS, offsetof(CounterData, label), {}, 0,
     nullptr},
    {nullptr, "Armed", "Boolean", 6, TAVI_DIRECT_ACCESS, TAVI_DIRECT_ACCESS, offsetof(CounterData, armed), {}, 0,
     nullptr},
    {nullptr, "Small", "Int16", 6, TAVI_DIRECT_ACCESS, TAVI_DIRECT_ACCESS, offsetof(CounterData, small), {}, 0,
     nullptr},
    {nullptr, "Big", "Int64", 6, TAVI_DIRECT_ACCESS, TAVI_DIRECT_ACCESS, offsetof(CounterData, big), {}, 0, nullptr},
    {nullptr, "Partner", "ProbeCounterQVR", 6, TAVI_DIRECT_ACCESS, TAVI_DIRECT_ACCESS,
     offsetof(CounterData, partner), {}, 0, nullptr},
    {nullptr, "Scaled", "Integer", 6, Fn(ScaledGet), Fn(ScaledSet), kScale, {}, 0, nullptr},
    {nullptr, "Wide", "Int64", 6, Fn(WideGet), Fn(WideSet), kScale, {}, 0, nullptr},
    {nullptr, "Gain", "Single", 6, Fn(GainGet), Fn(GainSet), kScale, {}, 0, nullptr},
    {nullptr, "Disarmed", "Boolean", 6, Fn(DisarmedGet), Fn(DisarmedSet), 0, {}, 0, nullptr},
    {nullptr, "Title", "String", 6, Fn(TitleGet), Fn(TitleSet), 0, {}, 0, nullptr},
    {nullptr, "Doubled", "Integer", 6, Fn(DoubledGet), nullptr, 0, {}, 0, nullptr},
};

TAVImethodDefinition probe_CounterMethods[] = {
    {Fn(Bump), nullptr, "Bump(by as Integer) as Integer", 4, 0, nullptr},
    {Fn(NudgeGet), Fn(NudgeSet), "Nudge(step as Integer) as Integer", 4, 0, nullptr},
};

TAVIconstant probe_CounterConstants[] = {
    {"kCounterStep = 5", {}, 0, nullptr},
    {"kCounterName = \"tally\"", {}, 0, nullptr},
};

TAVIproperty probe_CounterSharedProperties[] = {
    {nullptr, "Limit", "Integer", 6, Fn(LimitGet), Fn(LimitSet), 100, {}, 0, nullptr},
};

TAVImethodDefinition probe_CounterSharedMethods[] = {
    {Fn(Made), nullptr, "Made() as Integer", 4, 0, nullptr},
    {Fn(Create), nullptr, "Create(level as Integer) as ProbeCounterQVR", 4, 0, nullptr},
    {Fn(ReadWord), nullptr, "ReadWord() as String", 4, 0, nullptr},
    {Fn(ScanInteger), nullptr, "ScanInteger(byref value as Integer) as Integer", 4, 0, nullptr},
    {Fn(Bracket), nullptr, "Bracket(byref name as String, byref length as Integer) as Boolean", 4, 0, nullptr},
    {Fn(Where), nullptr, "Where(item as FolderItem) as String", 4, 0, nullptr},
    {Fn(Total), nullptr, "Total(values as Variant) as Int64", 4, 0, nullptr},
    {Fn(Squares), nullptr, "Squares(count as Integer) as Integer()", 4, 0, nullptr},
};

TAVIclassDefinition probe_Counter = {
    kTAVIRecordVersionCurrent, "ProbeCounterQVR", nullptr, sizeof(CounterData), 0, CounterConstruct,
    CounterDestruct,
    probe_CounterProperties, CountOf(probe_CounterProperties),
    probe_CounterMethods, CountOf(probe_CounterMethods),
    nullptr, 0, {}, nullptr, 0,
    probe_CounterConstants, CountOf(probe_CounterConstants),
    4,
    probe_CounterSharedProperties, CountOf(probe_CounterSharedProperties),
    probe_CounterSharedMethods, CountOf(probe_CounterSharedMethods),
    {},
};

}  // extern "C"
