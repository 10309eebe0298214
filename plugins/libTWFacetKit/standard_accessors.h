// The property accessors most control properties use: each reads or writes
// one field of the instance data, at the byte offset the property's accessor
// parameter gives. They are made for one control's record, whose word 15 says
// where the host keeps that control's data. The setters only store; a
// property whose change must show has a setter of its control's own.
#ifndef TAVORA_FACETKIT_STANDARD_ACCESSORS_H
#define TAVORA_FACETKIT_STANDARD_ACCESSORS_H

#include <cstdint>
#include <cstring>

#include "host.h"

namespace facetkit {

template <TAVIcontrol& Record>
char* FieldAt(TAVIcontrolInstance* control, intptr_t offset) {
    return reinterpret_cast<char*>(control) + Record.instanceDataOffset + offset;
}

template <TAVIcontrol& Record, class T>
T Read(TAVIcontrolInstance* control, intptr_t offset) {
    T value;
    std::memcpy(&value, FieldAt<Record>(control, offset), sizeof value);
    return value;
}

template <TAVIcontrol& Record, class T>
void Write(TAVIcontrolInstance* control, intptr_t offset, T value) {
    std::memcpy(FieldAt<Record>(control, offset), &value, sizeof value);
}

template <TAVIcontrol& Record>
int32_t GetInteger(TAVIcontrolInstance* control, intptr_t offset) { return Read<Record, int32_t>(control, offset); }
template <TAVIcontrol& Record>
void SetInteger(TAVIcontrolInstance* control, intptr_t offset, int32_t value) { Write<Record>(control, offset, value); }

template <TAVIcontrol& Record>
bool GetBoolean(TAVIcontrolInstance* control, intptr_t offset) { return Read<Record, uint8_t>(control, offset) != 0; }
template <TAVIcontrol& Record>
void SetBoolean(TAVIcontrolInstance* control, intptr_t offset, bool value) {
    Write<Record>(control, offset, uint8_t(value));
}

template <TAVIcontrol& Record>
float GetSingle(TAVIcontrolInstance* control, intptr_t offset) { return Read<Record, float>(control, offset); }
template <TAVIcontrol& Record>
void SetSingle(TAVIcontrolInstance* control, intptr_t offset, float value) { Write<Record>(control, offset, value); }

// A one-byte field that programs see as an integer (an enumeration such as TextUnit).
template <TAVIcontrol& Record>
int32_t GetByte(TAVIcontrolInstance* control, intptr_t offset) { return Read<Record, uint8_t>(control, offset); }
template <TAVIcontrol& Record>
void SetByte(TAVIcontrolInstance* control, intptr_t offset, int32_t value) {
    Write<Record>(control, offset, uint8_t(value));
}

// A 16-bit signed field: a value beyond it keeps its low 16 bits.
template <TAVIcontrol& Record>
int32_t GetInt16(TAVIcontrolInstance* control, intptr_t offset) { return Read<Record, int16_t>(control, offset); }
template <TAVIcontrol& Record>
void SetInt16(TAVIcontrolInstance* control, intptr_t offset, int32_t value) {
    Write<Record>(control, offset, int16_t(uint16_t(uint32_t(value))));
}

// The stored string or picture, with a reference for the caller.
template <TAVIcontrol& Record>
TAVIstringStruct* GetString(TAVIcontrolInstance* control, intptr_t offset) {
    auto* value = Read<Record, TAVIstringStruct*>(control, offset);
    if (value) Call(service::lockString, value);
    return value;
}
template <TAVIcontrol& Record>
TAVIpictureStruct* GetPicture(TAVIcontrolInstance* control, intptr_t offset) {
    auto* value = Read<Record, TAVIpictureStruct*>(control, offset);
    if (value) Call(service::lockObject, value);
    return value;
}

// Keeps a reference on the new string and gives back the one on the old.
template <TAVIcontrol& Record>
void SetString(TAVIcontrolInstance* control, intptr_t offset, TAVIstringStruct* value) {
    auto* old = Read<Record, TAVIstringStruct*>(control, offset);
    if (value) Call(service::lockString, value);
    Write<Record>(control, offset, value);
    if (old) Call(service::unlockString, old);
}

}  // namespace facetkit

#endif
