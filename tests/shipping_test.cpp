// The seven libraries as a loader reads them: what they export, which symbol
// versions they ask for and which libraries they need, against the oldest
// Linux the host's users run (glibc 2.17 and the C++ runtime of GCC 5). Read
// with the binutils a user would check them with (nm -D, objdump).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What a command printed; the test fails when it could not run.
std::string Output(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return output;
    }
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    EXPECT_EQ(pclose(pipe), 0) << command;
    return output;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// "GLIBC_2.1.3" as {2, 1, 3} of the family "GLIBC".
struct SymbolVersion {
    std::string family;
    std::vector<int> numbers;
};

SymbolVersion ParseVersion(const std::string& name) {
    SymbolVersion version;
    const size_t underscore = name.rfind('_');
    version.family = name.substr(0, underscore == std::string::npos ? name.size() : underscore);
    if (underscore == std::string::npos) return version;
    std::istringstream numbers(name.substr(underscore + 1));
    for (std::string part; std::getline(numbers, part, '.');)
        version.numbers.push_back(part.find_first_not_of("0123456789") == std::string::npos && !part.empty()
                                      ? std::stoi(part)
                                      : -1);
    return version;
}

// The newest version of each family the baseline has: glibc 2.17, and GCC 5's
// C++ runtime (libstdc++ 3.4.21, its ABI 1.3.9) and libgcc_s (4.8.0).
const struct {
    const char* family;
    std::vector<int> newest;
} kBaseline[] = {{"GLIBC", {2, 17}}, {"GLIBCXX", {3, 4, 21}}, {"CXXABI", {1, 3, 9}}, {"GCC", {4, 8, 0}}};

// Why a version a library asks for is past the baseline; empty when it is not.
std::string PastTheBaseline(const std::string& name) {
    const SymbolVersion version = ParseVersion(name);
    if (version.numbers.empty() || std::count(version.numbers.begin(), version.numbers.end(), -1))
        return name + " is not a numbered version";
    for (const auto& limit : kBaseline)
        if (version.family == limit.family)
            return version.numbers > limit.newest ? name + " is newer than the baseline" : "";
    return name + " is of no family the baseline names";
}

// The libraries each may need: the C library (libdl.so.2 with it, which holds
// the dl calls' old versions on systems before glibc 2.34), libm, the C++
// runtime and, for the two that link them, GTK 2's libraries.
const std::set<std::string> kRuntime = {"libc.so.6", "libdl.so.2", "libm.so.6", "libgcc_s.so.1", "libstdc++.so.6"};

std::set<std::string> RuntimeAnd(std::initializer_list<const char*> more) {
    std::set<std::string> allowed = kRuntime;
    allowed.insert(more.begin(), more.end());
    return allowed;
}

struct ShippedLibrary {
    const char* name;
    std::set<std::string> mayNeed;
};

const ShippedLibrary kShipped[] = {
    {"qvrpicture", kRuntime},  // opens GTK and cairo at run time, when present
    {"qvrscreenshot", RuntimeAnd({"libgdk-x11-2.0.so.0", "libgdk_pixbuf-2.0.so.0", "libgobject-2.0.so.0",
                                  "libglib-2.0.so.0", "libX11.so.6"})},
    {"qvrtext", kRuntime},
    {"qvrutil", kRuntime},
    {"qvrprocess", kRuntime},
    {"libTWFacetKit", RuntimeAnd({"libgtk-x11-2.0.so.0", "libgdk-x11-2.0.so.0", "libgdk_pixbuf-2.0.so.0",
                                  "libpango-1.0.so.0", "libgobject-2.0.so.0", "libglib-2.0.so.0"})},
    {"libTWNetCodecs", kRuntime},
};

void PrintTo(const ShippedLibrary& library, std::ostream* out) { *out << library.name; }

class Shipped : public ::testing::TestWithParam<ShippedLibrary> {
protected:
    std::string Path() const { return std::string(TAV_PLUGIN_DIR) + "/" + GetParam().name + ".so"; }
};

TEST_P(Shipped, ExportsTheEntryPointAlone) {
    std::vector<std::string> exported;
    for (const std::string& line : Lines(Output("nm -D --defined-only " + Path()))) {
        std::istringstream fields(line);
        std::string address, kind, name;
        fields >> address >> kind >> name;
        exported.push_back(name);
    }
    EXPECT_THAT(exported, ::testing::ElementsAre("TAVIPluginMain"));
}

// objdump -p lists what the loader checks before it binds anything: the
// libraries needed and, under "Version References", each version wanted.
TEST_P(Shipped, NeedsNoLibraryOrSymbolVersionPastTheBaseline) {
    std::set<std::string> needed;
    std::vector<std::string> versions, pastTheBaseline;
    bool inVersionReferences = false;
    for (const std::string& line : Lines(Output("objdump -p " + Path()))) {
        std::istringstream fields(line);
        std::string first, second;
        fields >> first >> second;
        if (first == "NEEDED") needed.insert(second);
        if (line.rfind("Version References:", 0) == 0) inVersionReferences = true;
        else if (inVersionReferences && first.rfind("0x", 0) == 0) {
            std::string index, name;
            fields >> index >> name;  // after the hash and flags
            versions.push_back(name);
            if (std::string why = PastTheBaseline(name); !why.empty()) pastTheBaseline.push_back(why);
        } else if (inVersionReferences && first != "required" && !line.empty()) {
            inVersionReferences = false;
        }
    }
    EXPECT_THAT(versions, ::testing::Contains("GCC_3.0")) << "the version references were read";
    EXPECT_THAT(pastTheBaseline, ::testing::IsEmpty());
    std::vector<std::string> notAllowed;
    for (const std::string& library : needed)
        if (!GetParam().mayNeed.count(library)) notAllowed.push_back(library);
    EXPECT_THAT(notAllowed, ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(SevenLibraries, Shipped, ::testing::ValuesIn(kShipped),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Baseline, VersionsAreComparedByNumberWithinTheirFamily) {
    const struct {
        const char* version;
        bool past;
    } cases[] = {{"GLIBC_2.17", false},     {"GLIBC_2.1.3", false},   {"GLIBC_2.18", true},
                 {"GLIBC_2.34", true},      {"GLIBC_3.0", true},      {"GLIBCXX_3.4.21", false},
                 {"GLIBCXX_3.4.29", true},  {"CXXABI_1.3.9", false},  {"CXXABI_1.3.11", true},
                 {"GCC_3.0", false},        {"GCC_7.0.0", true},      {"GLIBC_PRIVATE", true},
                 {"LIBFOO_1.0", true}};
    for (const auto& c : cases) EXPECT_EQ(!PastTheBaseline(c.version).empty(), c.past) << c.version;
}

}  // namespace
