// A scope guard for host references: whatever it holds is released when it
// goes, so every exit path of a plug-in function drops what it obtained.
#ifndef TAVORA_FRAMEWORK_FREE_LATER_H
#define TAVORA_FRAMEWORK_FREE_LATER_H

#include "binding.h"

// Holds up to one object, one string and one Text value, each with the
// reference the caller handed over; releases them in that order.
class twFreeLater {
public:
    explicit twFreeLater(TAVIobjectStruct* object = nullptr, TAVIstringStruct* string = nullptr,
                         RuntimeText* text = nullptr)
        : object_(object), string_(string), text_(text) {}
    ~twFreeLater() { Release(); }
    twFreeLater(const twFreeLater&) = delete;
    twFreeLater& operator=(const twFreeLater&) = delete;

    // Takes over another reference; what was held before is released first.
    void SetObject(TAVIobjectStruct* object) {
        if (object_) TAVIUnlockObject(object_);
        object_ = object;
    }
    TAVIobjectStruct* Object() const { return object_; }
    // Hands the held object's reference to the caller.
    TAVIobjectStruct* TakeObject() {
        TAVIobjectStruct* object = object_;
        object_ = nullptr;
        return object;
    }

    void Release() {
        if (object_) TAVIUnlockObject(object_);
        if (string_) TAVIUnlockString(string_);
        if (text_) TAVIUnlockText(text_);
        object_ = nullptr;
        string_ = nullptr;
        text_ = nullptr;
    }

private:
    TAVIobjectStruct* object_;
    TAVIstringStruct* string_;
    RuntimeText* text_;
};

#endif
