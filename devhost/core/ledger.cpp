/*
 * Owns each host value by its handle and tracks its reference count. Add gives a value one
 * reference and a rising serial. Find checks that a handle is known, of the expected kind and
 * still alive, and records a problem instead of failing. Release destroys a value when its count
 * reaches zero and quarantines its record. LiveSince uses serials to report what a mark left
 * behind.
 */
#include "core/ledger.h"

#include <algorithm>
#include <cstdio>

namespace tavhost {

const char* KindName(ValueKind kind) {
    switch (kind) {
        case ValueKind::String: return "string";
        case ValueKind::Object: return "object";
        case ValueKind::Text: return "text";
    }
    // Reached only for a value outside the enum.
    return "value";
}

namespace {
std::string HandleText(const void* handle) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", handle);
    return text;
}
}  // namespace

Ledger::~Ledger() { Clear(); }

HostValue* Ledger::Add(const void* handle, std::unique_ptr<HostValue> value) {
    // Serials start at 1 and Mark() returns the next one, so a value added right after a mark
    // counts as "since" it.
    value->serial = nextSerial_++;
    value->handle = handle;
    HostValue* raw = value.get();
    values_[handle] = std::move(value);
    live_[raw->serial] = raw;
    return raw;
}

HostValue* Ledger::Find(const void* handle, ValueKind kind, const char* service) {
    auto found = values_.find(handle);
    // A handle pushed out of the quarantine is reported as unknown, not as released.
    if (found == values_.end()) {
        Problem(std::string(service) + ": unknown " + KindName(kind) + " handle " + HandleText(handle));
        return nullptr;
    }
    HostValue* value = found->second.get();
    if (value->kind != kind) {
        Problem(std::string(service) + ": handle " + HandleText(handle) + " is a " + KindName(value->kind) +
                ", not a " + KindName(kind));
        return nullptr;
    }
    if (!value->alive) {
        Problem(std::string(service) + ": " + value->Describe() + " was already released");
        return nullptr;
    }
    return value;
}

void Ledger::Retain(const void* handle, ValueKind kind, const char* service) {
    if (HostValue* value = Find(handle, kind, service)) ++value->references;
}

void Ledger::Release(const void* handle, ValueKind kind, const char* service) {
    HostValue* value = Find(handle, kind, service);
    if (!value) return;
    // Add gives 1 and each Retain adds one, so a value retained once dies on the second Release.
    if (--value->references > 0) return;
    value->alive = false;
    live_.erase(value->serial);
    value->Destroy();
    // The record stays findable after Destroy, so a second release is reported as a use of a
    // released value.
    Quarantine(handle);
}

void Ledger::Quarantine(const void* handle) {
    quarantine_.push_back(handle);
    // When the 4097th released handle arrives, the oldest record is dropped.
    if (quarantine_.size() <= kQuarantineSize) return;
    // A quarantined value still holds its memory, so no new value can have
    // taken its address; the check keeps it so should that ever change.
    auto oldest = values_.find(quarantine_.front());
    if (oldest != values_.end() && !oldest->second->alive) values_.erase(oldest);
    quarantine_.pop_front();
}

std::vector<std::string> Ledger::LiveSince(uint64_t mark) const {
    std::vector<std::string> text;
    // Undisposed string-data records are reported whatever the mark.
    if (outstandingStringData_ != 0)
        text.push_back(std::to_string(outstandingStringData_) + " string-data record(s) not disposed");
    for (auto at = live_.lower_bound(mark); at != live_.end(); ++at) {
        const HostValue* value = at->second;
        // A value held only by the host, such as a pending exception with one reference that is
        // also a host reference, is not reported.
        if (value->references > value->hostReferences)
            text.push_back(value->Describe() + " with " + std::to_string(value->references) + " reference(s)");
    }
    return text;
}

size_t Ledger::LiveCount() const { return live_.size(); }

void Ledger::Clear() {
    // Values hold references on one another (an object's string property), so
    // they die in two steps: mark everything dead, then free.
    for (auto& [handle, value] : values_) {
        if (value->alive) {
            value->alive = false;
            value->Destroy();
        }
    }
    values_.clear();
    // nextSerial_ is not reset, so serials keep rising across hosts.
    live_.clear();
    quarantine_.clear();
    outstandingStringData_ = 0;
}

}  // namespace tavhost
