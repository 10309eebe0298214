// The reference ledger: every host value the development host hands out, with
// its reference count. Tests use it to prove a call leaked nothing and released
// nothing more often than it was referenced; a bad release is recorded as a
// problem instead of crashing the process.
//
// A released value stays in a bounded quarantine, so that a late use of it is
// caught as a use of a released value (and trips AddressSanitizer, whose
// poison it keeps); the oldest leave when the quarantine is full. The cost of
// every operation is independent of how many values the host has seen.
#ifndef TAVORA_DEVHOST_CORE_LEDGER_H
#define TAVORA_DEVHOST_CORE_LEDGER_H

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavhost {

enum class ValueKind { String, Object, Text };

const char* KindName(ValueKind kind);

struct HostValue {
    explicit HostValue(ValueKind k) : kind(k) {}
    virtual ~HostValue() = default;
    // Frees what the value owns and drops the references it holds; the record
    // itself stays in the ledger so that a later release of it is caught.
    virtual void Destroy() = 0;
    virtual std::string Describe() const = 0;

    ValueKind kind;
    const void* handle = nullptr;  // what plug-ins hold; set when the ledger takes the value
    int32_t references = 1;
    int32_t hostReferences = 0;  // held by the host itself (a pending exception, ...)
    uint64_t serial = 0;
    bool alive = true;
};

class Ledger {
public:
    Ledger() = default;
    ~Ledger();
    Ledger(const Ledger&) = delete;
    Ledger& operator=(const Ledger&) = delete;

    // Takes ownership; the value starts with one reference for its receiver.
    HostValue* Add(const void* handle, std::unique_ptr<HostValue> value);

    // The live value behind a handle of the expected kind. An unknown, dead or
    // mistyped handle is recorded as a problem of `service` and answers null.
    HostValue* Find(const void* handle, ValueKind kind, const char* service);

    void Retain(const void* handle, ValueKind kind, const char* service);
    void Release(const void* handle, ValueKind kind, const char* service);

    // A point in time; the values made after it are "since" the mark.
    uint64_t Mark() const { return nextSerial_; }
    // Values made since `mark` that still hold references the host does not.
    std::vector<std::string> LiveSince(uint64_t mark) const;
    size_t LiveCount() const;

    // String-data records handed out and not yet disposed.
    int64_t& outstandingStringData() { return outstandingStringData_; }

    const std::vector<std::string>& problems() const { return problems_; }
    void ClearProblems() { problems_.clear(); }
    void Problem(std::string text) { problems_.push_back(std::move(text)); }

    // Destroys every value; used when a new host starts. The problems found
    // so far stay until they are read.
    void Clear();

    // Released values kept to catch their late use.
    static constexpr size_t kQuarantineSize = 4096;
    size_t QuarantineCount() const { return quarantine_.size(); }

private:
    void Quarantine(const void* handle);

    std::unordered_map<const void*, std::unique_ptr<HostValue>> values_;  // live and quarantined
    // The live ones by serial, so that what a mark left is found without
    // walking the quarantine: a fuzzer reads it after every input.
    std::map<uint64_t, HostValue*> live_;
    std::deque<const void*> quarantine_;                                   // oldest first
    std::vector<std::string> problems_;
    uint64_t nextSerial_ = 1;
    int64_t outstandingStringData_ = 0;
};

}  // namespace tavhost

#endif
