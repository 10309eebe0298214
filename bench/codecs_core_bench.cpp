// Throughput of the byte-level codecs, both passes (measure, then fill) per
// run, on 64 MiB of random bytes. Decoders read what the matching encoder
// wrote from that input (Base64 with its default 76-column wrap, and on one
// line); their rate is counted in bytes of that text. Base64 and quoted-printable encoding run
// on every code path the processor has, the latter also on plain text. The
// best of several runs is reported, in GB/s (10^9 bytes a second) of the
// thread's CPU time, so that other load on the machine does not count; output
// buffers are touched beforehand so page faults stay out of the figures.
// Where the codecs have a throughput target on this machine, it is shown
// beside the path the library picks; the ratio of wrapped Base64 decoding to
// encoding has its target on every path.
//
//   codecs_core_bench [MiB]
#include "codecs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

using netcodecs::detail::CodePath;

namespace {

constexpr int kRuns = 7;
constexpr int32_t kDefaultWrap = 76;

using Bytes = std::vector<uint8_t>;

double ThreadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// Runs `pass` kRuns times and returns the best rate in GB/s for `counted` bytes.
template <class Pass>
double BestRate(size_t counted, Pass pass) {
    double best = 0;
    for (int run = 0; run < kRuns; ++run) {
        const double start = ThreadSeconds();
        pass();
        const double rate = counted / (ThreadSeconds() - start) / 1e9;
        if (rate > best) best = rate;
    }
    return best;
}

Bytes Touched(size_t n) {
    return Bytes(n + 1, 0);
}

void Report(const char* what, const char* path, double rate, const char* target = "") {
    std::printf("%-28s %-7s %6.2f GB/s   %s\n", what, path, rate, target);
}

// Words of lower-case letters with some punctuation, in CR LF lines of 60 to
// 90 bytes: what quoted-printable mostly carries.
Bytes SampleText(size_t n, std::mt19937& rng) {
    static const char kPunctuation[] = ".,;:!?=";
    Bytes text;
    text.reserve(n);
    size_t lineLength = 0;
    while (text.size() < n) {
        const size_t word = 1 + rng() % 9;
        for (size_t i = 0; i < word; ++i) text.push_back(static_cast<uint8_t>('a' + rng() % 26));
        if (rng() % 8 == 0) text.push_back(static_cast<uint8_t>(kPunctuation[rng() % 7]));
        lineLength += word + 1;
        if (lineLength > 60 + rng() % 30) {
            text.push_back('\r');
            text.push_back('\n');
            lineLength = 0;
        } else {
            text.push_back(' ');
        }
    }
    text.resize(n);
    return text;
}

// Keeps the compiler from dropping a pass whose result goes unused.
volatile size_t gSink;

}  // namespace

int main(int argc, char** argv) {
    const size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    const size_t n = mib << 20;
    Bytes data(n);
    std::mt19937 rng(42);
    for (size_t i = 0; i < n; i += 4) {
        const uint32_t r = rng();
        std::memcpy(&data[i], &r, n - i < 4 ? n - i : 4);
    }

    const Bytes text = SampleText(n, rng);

    Bytes base64Text(netcodecs::Base64EncodedLength(n, kDefaultWrap));
    netcodecs::Base64Encode(data.data(), n, kDefaultWrap, base64Text.data());
    Bytes base64Line(netcodecs::Base64EncodedLength(n, 0));
    netcodecs::Base64Encode(data.data(), n, 0, base64Line.data());
    Bytes out = Touched(4 * n);  // room for the longest of the results

    const struct {
        CodePath path;
        const char* name;
    } paths[] = {{CodePath::Scalar, "scalar"}, {CodePath::SSSE3, "SSSE3"}, {CodePath::AVX2, "AVX2"}};
    for (const auto& p : paths) {
        if (p.path > netcodecs::detail::FastestCodePath()) continue;
        netcodecs::detail::UseCodePath(p.path);
        // The targets hold for the path the library picks on its own.
        const bool picked = p.path == netcodecs::detail::FastestCodePath();
        const double encodeWrapped = BestRate(n, [&] {
            const size_t length = netcodecs::Base64EncodedLength(n, kDefaultWrap);
            netcodecs::Base64Encode(data.data(), n, kDefaultWrap, out.data());
            gSink = length;
        });
        Report("Base64 encode, wrap 76", p.name, encodeWrapped, picked ? ">= 4.2" : "");
        Report("Base64 encode, no wrap", p.name, BestRate(n, [&] {
                   const size_t length = netcodecs::Base64EncodedLength(n, 0);
                   netcodecs::Base64Encode(data.data(), n, 0, out.data());
                   gSink = length;
               }));
        const double decodeWrapped = BestRate(base64Text.size(), [&] {
            const size_t symbols = netcodecs::Base64CountSymbols(base64Text.data(), base64Text.size());
            netcodecs::Base64Decode(base64Text.data(), base64Text.size(), symbols, out.data());
            gSink = symbols;
        });
        Report("Base64 decode, wrap 76", p.name, decodeWrapped, picked ? ">= 2.0" : "");
        Report("  of which count pass", p.name, BestRate(base64Text.size(), [&] {
                   gSink = netcodecs::Base64CountSymbols(base64Text.data(), base64Text.size());
               }));
        // Wrapped text decodes at half the encoder's rate or better, on every path.
        std::printf("%-28s %-7s %6.2f x      >= 0.5\n", "  decode : encode, wrap 76", p.name,
                    decodeWrapped / encodeWrapped);
        Report("Base64 decode, no wrap", p.name, BestRate(base64Line.size(), [&] {
                   const size_t symbols = netcodecs::Base64CountSymbols(base64Line.data(), base64Line.size());
                   netcodecs::Base64Decode(base64Line.data(), base64Line.size(), symbols, out.data());
                   gSink = symbols;
               }));
        Report("quoted-printable encode", p.name, BestRate(n, [&] {
                   const size_t length = netcodecs::QuotedPrintableEncodedLength(data.data(), n);
                   netcodecs::QuotedPrintableEncode(data.data(), n, out.data());
                   gSink = length;
               }), picked ? ">= 0.5" : "");
        Report("  on text", p.name, BestRate(text.size(), [&] {
                   const size_t length = netcodecs::QuotedPrintableEncodedLength(text.data(), text.size());
                   netcodecs::QuotedPrintableEncode(text.data(), text.size(), out.data());
                   gSink = length;
               }));
    }
    netcodecs::detail::UseCodePath(netcodecs::detail::FastestCodePath());

    Bytes qpText(netcodecs::QuotedPrintableEncodedLength(data.data(), n));
    netcodecs::QuotedPrintableEncode(data.data(), n, qpText.data());
    Report("quoted-printable decode", "", BestRate(qpText.size(), [&] {
               const size_t length = netcodecs::QuotedPrintableDecodedLength(qpText.data(), qpText.size());
               netcodecs::QuotedPrintableDecode(qpText.data(), qpText.size(), out.data());
               gSink = length;
           }));

    Report("URL encode", "", BestRate(n, [&] {
               const size_t length = netcodecs::URLComponentEncodedLength(data.data(), n);
               netcodecs::URLComponentEncode(data.data(), n, out.data());
               gSink = length;
           }), ">= 0.5");
    Bytes urlText(netcodecs::URLComponentEncodedLength(data.data(), n));
    netcodecs::URLComponentEncode(data.data(), n, urlText.data());
    Report("URL decode", "", BestRate(urlText.size(), [&] {
               const size_t length = netcodecs::URLComponentDecodedLength(urlText.data(), urlText.size());
               netcodecs::URLComponentDecode(urlText.data(), urlText.size(), out.data());
               gSink = length;
           }));
    return 0;
}
