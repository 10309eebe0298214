// What the codec fuzz targets share: exact-size output blocks, and the code
// paths this processor has.
#ifndef TAVORA_FUZZ_CODEC_PATHS_H
#define TAVORA_FUZZ_CODEC_PATHS_H

#include <cstring>
#include <memory>
#include <vector>

#include "check.h"
#include "codecs.h"

namespace fuzz {

using netcodecs::detail::CodePath;

// A fill pass's output in a heap block of exactly the measured length, so that
// AddressSanitizer catches a write past it.
class Output {
public:
    template <class Fill>
    Output(size_t length, Fill fill) : length_(length), bytes_(new uint8_t[length]) {
        fill(bytes_.get());
    }
    bool operator==(const Output& other) const {
        return length_ == other.length_ && std::memcmp(bytes_.get(), other.bytes_.get(), length_) == 0;
    }
    bool operator!=(const Output& other) const { return !(*this == other); }
    bool Holds(const uint8_t* data, size_t n) const { return length_ == n && std::memcmp(bytes_.get(), data, n) == 0; }
    const uint8_t* data() const { return bytes_.get(); }
    size_t size() const { return length_; }

private:
    size_t length_;
    std::unique_ptr<uint8_t[]> bytes_;
};

// The scalar path first: the others are held against it.
inline std::vector<CodePath> Paths() {
    std::vector<CodePath> paths{CodePath::Scalar};
    for (CodePath path : {CodePath::SSSE3, CodePath::AVX2}) {
        if (path <= netcodecs::detail::FastestCodePath()) paths.push_back(path);
    }
    return paths;
}

// Runs `body` with each code path pinned in turn, then restores the fastest.
template <class Body>
void OnEveryPath(Body body) {
    for (CodePath path : Paths()) {
        netcodecs::detail::UseCodePath(path);
        body(path);
    }
    netcodecs::detail::UseCodePath(netcodecs::detail::FastestCodePath());
}

}  // namespace fuzz

#endif
