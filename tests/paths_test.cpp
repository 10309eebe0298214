// Folder-item paths, memory blocks, four-character codes, the clock and the
// debug log, as plug-ins use them on old and new hosts.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "probe_fixture.h"
#include "classes/objects.h"

// twPath is only declared here; the tests hold its pointers from probes and hand them back without
// looking inside.
class twPath;

namespace {

using tavtest::CaseName;
using tavtest::ProbeTest;
using ::testing::IsEmpty;

// One host to start the probe against; the label names the test case and the version goes into the
// host's config.
struct HostVersion {
    const char* what;
    std::optional<double> version;  // nullopt: the host does not tell
};

// Lets gtest print the label instead of the struct's raw bytes when a parameterized case fails.
void PrintTo(const HostVersion& host, std::ostream* os) { *os << host.what; }

// Either side of the thresholds of the views below: 2012.0 and 2013.0 for
// the Unicode services, 2017.0 for direct reads of host records.
const HostVersion kHostVersions[] = {
    {"host without a version", std::nullopt}, {"host 2007.5", 2007.5},   {"host 2008.0", 2008.0},
    {"host 2013.04", 2013.04},                {"host 2017.0", 2017.0}, {"host 2999.0", 2999.0},
};

// Names a combined case by host label and case label, such as "host 2008.0 empty", before CaseName
// reshapes it.
std::string HostCaseName(const HostVersion& host, const std::string& what) {
    return CaseName(std::string(host.what) + " " + what);
}

// Fixture for the probe tests: Start brings up a host of a given version, and the helpers call
// probes that read folder-item paths and turn their answers into optionals.
class PathsTest : public ProbeTest {
protected:
    // The version is copied into the config last, so it overrides whatever the caller put there;
    // nullopt starts a host that reports no version.
    void Start(const HostVersion& version, tavhost::HostConfig config = {}) {
        config.version = version.version;
        StartProbe(std::move(config));
    }

    // What a view shows of the item, or nullopt when it shows no path.
    std::optional<std::string> UnixPath(TAVIfolderItemStruct* item) {
        // 512 bytes are enough for every path used here; a negative length means the view showed
        // no path, and the returned length, not a NUL, sets the string's size.
        char out[512];
        auto view = Probe<int32_t (*)(TAVIfolderItemStruct*, char*, size_t)>("probe_PathUnix");
        int32_t length = view(item, out, sizeof out);
        if (length < 0) return std::nullopt;
        return std::string(out, static_cast<size_t>(length));
    }

    // lengthWChar is a separate out value from the probe; the nil-item tests expect it set to 0
    // when no path is shown.
    std::optional<std::wstring> WidePath(TAVIfolderItemStruct* item, int32_t* lengthWChar) {
        wchar_t out[512];
        int32_t length = Probe<int32_t (*)(TAVIfolderItemStruct*, wchar_t*, size_t, int32_t*)>("probe_PathWChar")(
            item, out, 512, lengthWChar);
        if (length < 0) return std::nullopt;
        return std::wstring(out, static_cast<size_t>(length));
    }

    // uint16_t and char16_t have the same size, so the buffer is read as UTF-16 code units without
    // copying.
    std::optional<std::u16string> UTF16Path(TAVIfolderItemStruct* item) {
        uint16_t out[512];
        int32_t length =
            Probe<int32_t (*)(TAVIfolderItemStruct*, uint16_t*, size_t)>("probe_PathUTF16")(item, out, 512);
        if (length < 0) return std::nullopt;
        return std::u16string(reinterpret_cast<const char16_t*>(out), static_cast<size_t>(length));
    }

    // Reads the host ledger's reference count for an object handle; a handle the ledger does not
    // know counts as 0.
    int References(const void* handle) {
        tavhost::HostValue* value = host().ledger().Find(handle, tavhost::ValueKind::Object, "test");
        return value ? value->references : 0;
    }

    // Gives the exception the host has recorded, if any, as an optional the tests can check.
    std::optional<tavhost::RaisedException> Raised() { return tavhost::TakeException(); }

    // Resolves a host service by name and casts it to Fn; the caller must name the service's true
    // signature, since the cast cannot check it.
    template <class Fn>
    static Fn Service(const char* name) {
        return reinterpret_cast<Fn>(tavhost::Host::Resolve(name));
    }
};

// --- Path views ------------------------------------------------------------------

class PathViews : public PathsTest, public ::testing::WithParamInterface<HostVersion> {};

// The path mixes two-byte UTF-8 (ä) with a four-byte emoji. In wide characters that is 6 for
// "/tmp/d", 3 for "ätä", 1 for "/", 1 for the emoji and 9 for " file.txt", 20 in all, where the
// UTF-8 form counts bytes.
TEST_P(PathViews, ShowTheItemsPathInEachEncoding) {
    Start(GetParam());
    TAVIfolderItemStruct* item = tavhost::NewFolderItem("/tmp/d\xC3\xA4t\xC3\xA4/\xF0\x9F\x93\x81 file.txt");
    EXPECT_EQ(UnixPath(item), "/tmp/d\xC3\xA4t\xC3\xA4/\xF0\x9F\x93\x81 file.txt");
    int32_t lengthWChar = -1;
    EXPECT_EQ(WidePath(item, &lengthWChar), L"/tmp/d\u00E4t\u00E4/\U0001F4C1 file.txt");
    EXPECT_EQ(lengthWChar, 20) << "wide characters, not bytes";
    EXPECT_EQ(UTF16Path(item), u"/tmp/d\u00E4t\u00E4/\U0001F4C1 file.txt");
    host().Release(item);
}

// The probe itself checks that repeated reads of one view give the same answer as the first.
TEST_P(PathViews, KeepTheirFirstAnswer) {
    Start(GetParam());
    TAVIfolderItemStruct* item = tavhost::NewFolderItem("/usr/lib");
    EXPECT_TRUE(Probe<bool (*)(TAVIfolderItemStruct*)>("probe_PathKeepsItsFirstAnswer")(item));
    host().Release(item);
}

// A nil item must give no path in any encoding and still set the wide length to 0.
TEST_P(PathViews, NilItemShowsNoPath) {
    Start(GetParam());
    int32_t lengthWChar = -1;
    EXPECT_EQ(UnixPath(nullptr), std::nullopt);
    EXPECT_EQ(WidePath(nullptr, &lengthWChar), std::nullopt);
    EXPECT_EQ(lengthWChar, 0);
    EXPECT_EQ(UTF16Path(nullptr), std::nullopt);
}

// Every path test runs once for each host version on either side of the thresholds.
INSTANTIATE_TEST_SUITE_P(Hosts, PathViews, ::testing::ValuesIn(kHostVersions),
                         [](const auto& info) { return CaseName(info.param.what); });

// The probe is started with the config of the host that lacks TAVIpathFromFolderItem, so it sees
// that reduced host; with no path service, views show no path and the wide length is 0.
TEST_F(PathsTest, AHostWithoutPathsGivesNoPath) {
    StartHostWithout({"TAVIpathFromFolderItem"});
    StartProbe(host().config());
    TAVIfolderItemStruct* item = tavhost::NewFolderItem("/tmp");
    int32_t lengthWChar = -1;
    EXPECT_EQ(UnixPath(item), std::nullopt);
    EXPECT_EQ(WidePath(item, &lengthWChar), std::nullopt);
    EXPECT_EQ(lengthWChar, 0);
    host().Release(item);
}

// Opening a view adds one reference; after the test drops its own, the count falls back to the
// starting value only because the view still holds the item alive until it is closed.
TEST_F(PathsTest, AViewHoldsOneReferenceOnItsItemUntilItIsDestroyed) {
    StartProbe();
    TAVIfolderItemStruct* item = tavhost::NewFolderItem("/tmp/held");
    const int before = References(item);
    twPath* view = Probe<twPath* (*)(TAVIfolderItemStruct*)>("probe_PathOpen")(item);
    EXPECT_EQ(References(item), before + 1);
    host().Release(item);  // the view's reference keeps the item
    EXPECT_EQ(References(item), before);
    Probe<void (*)(twPath*)>("probe_PathClose")(view);
}

// The nil middle item still makes a view, shown as "(none)", so three views come back; since each
// view is put in front, the output runs /b/c, (none), /a, the reverse of the input.
TEST_F(PathsTest, ChainsAreFreedTogether) {
    StartProbe();
    TAVIfolderItemStruct* items[] = {tavhost::NewFolderItem("/a"), nullptr, tavhost::NewFolderItem("/b/c")};
    char out[256];
    int32_t views = Probe<int32_t (*)(TAVIfolderItemStruct**, int32_t, char*, size_t)>("probe_PathChain")(
        items, 3, out, sizeof out);
    EXPECT_EQ(views, 3);
    EXPECT_EQ(std::string(out), "/b/c\n(none)\n/a\n") << "each view is put in front";
    host().Release(items[0]);
    host().Release(items[2]);
}

// --- The host's folder items -------------------------------------------------------

class FolderItems : public PathsTest {
protected:
    // Creates a private temporary folder with three empty files, made out of name order so that
    // the order of listed entries comes from sorting, not from creation.
    void SetUp() override {
        PathsTest::SetUp();
        char pattern[] = "/tmp/tavfolderXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        for (const char* name : {"b.txt", "a.txt", "c"}) {
            int fd = open((folder_ + "/" + name).c_str(), O_CREAT | O_WRONLY, 0600);
            ASSERT_GE(fd, 0);
            close(fd);
        }
    }

    // The files go before the folder because rmdir only removes an empty folder.
    void TearDown() override {
        for (const char* name : {"b.txt", "a.txt", "c"}) unlink((folder_ + "/" + name).c_str());
        rmdir(folder_.c_str());
        PathsTest::TearDown();
    }

    // "(none)" marks a property the host would not return; a returned string is released after its
    // bytes are copied.
    std::string StringProperty(TAVIobjectStruct* item, const char* name) {
        TAVIstringStruct* value = nullptr;
        if (!Service<TAVIGetPropValueString_fn>("TAVIGetPropValueString")(item, name, &value)) return "(none)";
        std::string bytes = tavhost::Bytes(value);
        host().Release(value);
        return bytes;
    }

    // The value stays null when the host returns nothing, and the caller releases any object it
    // gets.
    TAVIobjectStruct* ObjectProperty(TAVIobjectStruct* item, const char* name) {
        TAVIobjectStruct* value = nullptr;
        Service<TAVIGetPropValueObject_fn>("TAVIGetPropValueObject")(item, name, &value);
        return value;
    }

    using TrueItem_fn = TAVIfolderItemStruct* (*)(TAVIfolderItemStruct*, int32_t);
    // Looks up TrueItem on the item through the host's object-method loader by its full
    // declaration text and casts the result to the call's signature.
    TrueItem_fn TrueItem(TAVIfolderItemStruct* item) {
        return reinterpret_cast<TrueItem_fn>(Service<TAVILoadObjectMethod_fn>("TAVILoadObjectMethod")(
            item, "TrueItem(Index as integer) as Folderitem"));
    }

    std::string folder_;
};

// A trailing separator is dropped from the stored path, so Name is "a.txt" and Parent is the
// temporary folder.
TEST_F(FolderItems, NameDisplayNameAndParentFollowThePath) {
    TAVIfolderItemStruct* item = tavhost::NewFolderItem(folder_ + "/a.txt/");
    EXPECT_EQ(tavhost::FolderItemPath(item), folder_ + "/a.txt") << "without the trailing separator";
    EXPECT_EQ(StringProperty(item, "Name"), "a.txt");
    EXPECT_EQ(StringProperty(item, "DisplayName"), "a.txt");
    TAVIobjectStruct* parent = ObjectProperty(item, "Parent");
    EXPECT_EQ(tavhost::FolderItemPath(parent), folder_);
    host().Release(parent);
    host().Release(item);

    // A name that is no UTF-8 keeps its bytes; its display name is text.
    TAVIfolderItemStruct* latin1 = tavhost::NewFolderItem(folder_ + "/caf\xE9.txt");
    EXPECT_EQ(StringProperty(latin1, "Name"), "caf\xE9.txt");
    EXPECT_EQ(StringProperty(latin1, "DisplayName"), "caf\xEF\xBF\xBD.txt");
    host().Release(latin1);

    // The root is named "/" and has no parent, so Parent comes back null.
    TAVIfolderItemStruct* root = tavhost::NewFolderItem("/");
    EXPECT_EQ(StringProperty(root, "Name"), "/");
    EXPECT_EQ(ObjectProperty(root, "Parent"), nullptr);
    host().Release(root);
}

// The path service returns a new UTF-8 string that the caller must release; an object that is no
// folder item, or nil, gives null.
TEST_F(FolderItems, PathServiceGivesANewStringOfThePath) {
    TAVIfolderItemStruct* item = tavhost::NewFolderItem(folder_);
    TAVIstringStruct* path = Service<TAVIpathFromFolderItem_fn>("TAVIpathFromFolderItem")(item);
    EXPECT_EQ(tavhost::Bytes(path), folder_);
    EXPECT_EQ(tavhost::Encoding(path), kTAVIEncodingUTF8);
    host().Release(path);
    TAVIobjectStruct* other = tavhost::NewObject("Object");
    EXPECT_EQ(Service<TAVIpathFromFolderItem_fn>("TAVIpathFromFolderItem")(other), nullptr);
    EXPECT_EQ(Service<TAVIpathFromFolderItem_fn>("TAVIpathFromFolderItem")(nullptr), nullptr);
    host().Release(other);
    host().Release(item);
}

// Entries are numbered from 1 in name order, a.txt, b.txt then c; 4 runs past the three entries
// and 0 is below the first, so both give null.
TEST_F(FolderItems, TrueItemCountsTheFoldersEntriesFromOneInNameOrder) {
    TAVIfolderItemStruct* item = tavhost::NewFolderItem(folder_);
    TrueItem_fn trueItem = TrueItem(item);
    ASSERT_NE(trueItem, nullptr);
    struct Case {
        int32_t index;
        const char* name;  // null: no item
    };
    for (const Case& c : {Case{1, "a.txt"}, Case{2, "b.txt"}, Case{3, "c"}, Case{4, nullptr}, Case{0, nullptr}}) {
        SCOPED_TRACE(c.index);
        TAVIfolderItemStruct* entry = trueItem(item, c.index);
        if (!c.name) {
            EXPECT_EQ(entry, nullptr);
            continue;
        }
        EXPECT_EQ(tavhost::FolderItemPath(entry), folder_ + "/" + c.name);
        host().Release(entry);
    }
    TAVIfolderItemStruct* file = tavhost::NewFolderItem(folder_ + "/a.txt");
    // Asking a plain file for an entry gives null.
    EXPECT_EQ(trueItem(file, 1), nullptr) << "a file has no entries";
    host().Release(file);
    host().Release(item);
}

// Each check must accept only its own kind and reject the other kind, a plain object and nil.
TEST_F(FolderItems, ObjectTestsTellFolderItemsAndMemoryBlocksApart) {
    StartProbe();
    auto isFolderItem = Probe<bool (*)(TAVIobjectStruct*)>("probe_FrameworkIsFolderItem");
    auto isMemoryBlock = Probe<bool (*)(TAVIobjectStruct*)>("probe_FrameworkIsMemoryBlock");
    TAVIfolderItemStruct* item = tavhost::NewFolderItem(folder_);
    TAVImemoryBlockStruct* block = tavhost::NewMemoryBlock("abc");
    TAVIobjectStruct* object = tavhost::NewObject("Object");
    EXPECT_TRUE(isFolderItem(item));
    EXPECT_FALSE(isFolderItem(block));
    EXPECT_FALSE(isFolderItem(object));
    EXPECT_FALSE(isFolderItem(nullptr));
    EXPECT_TRUE(isMemoryBlock(block));
    EXPECT_FALSE(isMemoryBlock(item));
    EXPECT_FALSE(isMemoryBlock(object));
    EXPECT_FALSE(isMemoryBlock(nullptr));
    host().Release(item);
    host().Release(block);
    host().Release(object);
}

// --- Memory blocks -------------------------------------------------------------------

struct NewBlockCase {
    // size goes in as a signed 64-bit count; made says whether a block should come back.
    const char* what;
    int64_t size;
    bool made;
};

void PrintTo(const NewBlockCase& c, std::ostream* os) { *os << c.what; }

class NewMemoryBlocks : public PathsTest, public ::testing::WithParamInterface<NewBlockCase> {};

// A block that is made must hold exactly size zero bytes, and refusing a size must not raise an
// exception.
TEST_P(NewMemoryBlocks, HaveTheSizeAskedForWithinTheHostsRange) {
    const NewBlockCase& c = GetParam();
    StartProbe();
    TAVImemoryBlockStruct* block = Probe<TAVImemoryBlockStruct* (*)(int64_t)>("probe_TAVINewMemoryBlock")(c.size);
    EXPECT_EQ(block != nullptr, c.made);
    if (block) {
        EXPECT_EQ(tavhost::MemoryBlockBytes(block), std::string(static_cast<size_t>(c.size), '\0'));
        host().Release(block);
    }
    EXPECT_FALSE(Raised());
}

// Zero and 16 bytes are made; a negative size, 0x7FFFFFFF and a size beyond 32 bits are refused.
INSTANTIATE_TEST_SUITE_P(Sizes, NewMemoryBlocks,
                         ::testing::Values(NewBlockCase{"empty", 0, true}, NewBlockCase{"sixteen bytes", 16, true},
                                           NewBlockCase{"negative", -1, false},
                                           NewBlockCase{"one past the host's largest", 0x7FFFFFFF, false},
                                           NewBlockCase{"beyond 32 bits", 0x100000010, false}),
                         [](const auto& info) { return CaseName(info.param.what); });

// length and nullData describe the probe's input; limit caps what the host may allocate; raised,
// when set, is the exact message expected.
struct BuildCase {
    const char* what;
    int64_t length;              // of the bytes "memory block bytes" (long enough for every case that copies)
    bool nullData;
    std::optional<uint32_t> limit;
    const char* raised;          // the OutOfMemoryException message, or null
};

void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.what; }

class BuiltMemoryBlocks : public PathsTest,
                          public ::testing::WithParamInterface<std::tuple<HostVersion, BuildCase>> {};

// When an exception is expected there must be no block. Otherwise nothing may be raised, null data
// or a length of 0 or less give no block, and any other length gives a block holding that many
// leading bytes of kBytes.
TEST_P(BuiltMemoryBlocks, HoldACopyOrReportWhyNot) {
    const auto& [version, c] = GetParam();
    tavhost::HostConfig config;
    config.memoryBlockByteLimit = c.limit;
    Start(version, std::move(config));
    // kBytes holds 18 letters plus a terminating NUL, so the 12-byte case copies "memory block".
    static const char kBytes[] = "memory block bytes";
    TAVImemoryBlockStruct* block = Probe<TAVImemoryBlockStruct* (*)(const void*, int64_t)>(
        "probe_TAVIBuildMemoryblock")(c.nullData ? nullptr : kBytes, c.length);
    std::optional<tavhost::RaisedException> raised = Raised();
    if (c.raised) {
        EXPECT_EQ(block, nullptr);
        ASSERT_TRUE(raised);
        EXPECT_EQ(raised->className, "OutOfMemoryException");
        EXPECT_EQ(raised->message, c.raised);
        return;
    }
    EXPECT_FALSE(raised) << raised.value_or(tavhost::RaisedException{}).message;
    if (c.nullData || c.length <= 0) {
        EXPECT_EQ(block, nullptr);
        return;
    }
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(tavhost::MemoryBlockBytes(block), std::string(kBytes, static_cast<size_t>(c.length)));
    host().Release(block);
}

// With the host limited to 8 bytes, asking for 9 fails with the message naming 9; 5000000000
// exceeds 32 bits and fails the same way without any limit.
INSTANTIATE_TEST_SUITE_P(
    Hosts, BuiltMemoryBlocks,
    ::testing::Combine(
        ::testing::ValuesIn(kHostVersions),
        ::testing::Values(
            BuildCase{"a copy of the bytes", 12, false, std::nullopt, nullptr},
            BuildCase{"no bytes give no block and no exception", 0, false, std::nullopt, nullptr},
            BuildCase{"a negative length gives no block", -4, false, std::nullopt, nullptr},
            BuildCase{"no data gives no block", 8, true, std::nullopt, nullptr},
            BuildCase{"a block the host cannot allocate", 9, false, 8u,
                      "Failed to allocate a memoryblock with 9 bytes in size."},
            BuildCase{"a length beyond the host's sizes", 5000000000, false, std::nullopt,
                      "Failed to allocate a memoryblock with 5000000000 bytes in size."})),
    [](const auto& info) { return HostCaseName(std::get<0>(info.param), std::get<1>(info.param).what); });

// result is the count the probe returns: the size on success, 0 otherwise.
struct WorkCase {
    const char* what;
    int64_t size;
    std::optional<uint32_t> limit;
    int64_t result;
};

void PrintTo(const WorkCase& c, std::ostream* os) { *os << c.what; }

class MemoryBlockWork : public PathsTest, public ::testing::WithParamInterface<std::tuple<HostVersion, WorkCase>> {};

// The block starts as a non-null marker, so a failing call is seen to write null into it rather
// than leave it alone.
TEST_P(MemoryBlockWork, MakesTheBlockWithTheClassConstructor) {
    const auto& [version, c] = GetParam();
    tavhost::HostConfig config;
    config.memoryBlockByteLimit = c.limit;
    Start(version, std::move(config));
    TAVImemoryBlockStruct* block = reinterpret_cast<TAVImemoryBlockStruct*>(0x1);
    auto work = Probe<int64_t (*)(int64_t, TAVImemoryBlockStruct**)>("probe_TAVINewMemoryBlockWork");
    int64_t result = work(c.size, &block);
    EXPECT_EQ(result, c.result);
    // A 0 result with a nonzero size means failure and must leave null; a size of 0 also returns 0
    // but still yields an empty MemoryBlock, checked below.
    if (c.result == 0 && c.size != 0) {
        EXPECT_EQ(block, nullptr);
        return;
    }
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(tavhost::ClassName(block), "MemoryBlock");
    EXPECT_EQ(tavhost::MemoryBlockBytes(block).size(), static_cast<size_t>(c.size));
    host().Release(block);
}

// A count of 0x80000000 is one the class constructor cannot take, so it fails like a negative
// count or a limit of 8 bytes against 16.
INSTANTIATE_TEST_SUITE_P(
    Hosts, MemoryBlockWork,
    ::testing::Combine(::testing::ValuesIn(kHostVersions),
                       ::testing::Values(WorkCase{"thirty-two bytes", 32, std::nullopt, 32},
                                         WorkCase{"no bytes", 0, std::nullopt, 0},
                                         WorkCase{"more than the host can allocate", 16, 8u, 0},
                                         WorkCase{"a negative count", -1, std::nullopt, 0},
                                         WorkCase{"a count the constructor cannot take", 0x80000000, std::nullopt, 0})),
    [](const auto& info) { return HostCaseName(std::get<0>(info.param), std::get<1>(info.param).what); });

// --- Four-character codes --------------------------------------------------------------

struct ToCodeCase {
    // bytes and encoding build the input string, and code is the four-byte value expected back.
    const char* what;
    const char* bytes;  // null: a nil string
    uint32_t encoding;
    uint32_t code;
};

void PrintTo(const ToCodeCase& c, std::ostream* os) { *os << c.what; }

class StringToOSType : public PathsTest, public ::testing::WithParamInterface<std::tuple<HostVersion, ToCodeCase>> {};

// The string is converted to MacRoman and its first four bytes packed most significant first, with
// spaces filling a short string; nil reads as four spaces.
TEST_P(StringToOSType, TakesTheFirstFourMacRomanBytesPaddedWithSpaces) {
    const auto& [version, c] = GetParam();
    Start(version);
    TAVIstringStruct* string = c.bytes ? String(c.bytes, c.encoding) : nullptr;
    EXPECT_EQ(Probe<uint32_t (*)(TAVIstringStruct*)>("probe_StringToOSType")(string), c.code);
    if (string) host().Release(string);
}

// "ab" gives 61 62 then two spaces, 0x61622020; "abcdef" keeps only abcd. In MacRoman é is 8E, so
// "été" gives 8E 74 8E plus one space, 0x8E748E20.
INSTANTIATE_TEST_SUITE_P(
    Hosts, StringToOSType,
    ::testing::Combine(::testing::ValuesIn(kHostVersions),
                       ::testing::Values(ToCodeCase{"TEXT", "TEXT", kTAVIEncodingASCII, 0x54455854u},
                                         ToCodeCase{"two letters", "ab", kTAVIEncodingUTF8, 0x61622020u},
                                         ToCodeCase{"six letters", "abcdef", kTAVIEncodingUTF8, 0x61626364u},
                                         ToCodeCase{"empty", "", kTAVIEncodingUTF8, 0x20202020u},
                                         ToCodeCase{"nil", nullptr, 0, 0x20202020u},
                                         ToCodeCase{"UTF-8 accent read as MacRoman", "\xC3\xA9t\xC3\xA9",
                                                    kTAVIEncodingUTF8, 0x8E748E20u})),
    [](const auto& info) { return HostCaseName(std::get<0>(info.param), std::get<1>(info.param).what); });

struct FromCodeCase {
    const char* what;
    uint32_t code;
    std::string bytes;
    uint32_t encoding;
};

void PrintTo(const FromCodeCase& c, std::ostream* os) { *os << c.what; }

class OSTypeString : public PathsTest, public ::testing::WithParamInterface<FromCodeCase> {};

// The code's bytes go out most significant first, tagged ASCII unless a byte has its top bit set,
// in which case the string is tagged MacRoman; a zero code gives four NUL bytes, still ASCII.
TEST_P(OSTypeString, IsTheFourBytesMostSignificantFirst) {
    const FromCodeCase& c = GetParam();
    StartProbe();
    TAVIstringStruct* string = Probe<TAVIstringStruct* (*)(uint32_t)>("probe_BuildOSTypeString")(c.code);
    ASSERT_NE(string, nullptr);
    EXPECT_EQ(tavhost::Bytes(string), c.bytes);
    EXPECT_EQ(tavhost::Encoding(string), c.encoding);
    host().Release(string);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, OSTypeString,
    ::testing::Values(FromCodeCase{"TEXT is ASCII", 0x54455854u, "TEXT", kTAVIEncodingASCII},
                      FromCodeCase{"a top bit makes it MacRoman", 0x8E414243u, "\x8E" "ABC", kTAVIEncodingMacRoman},
                      FromCodeCase{"zero is four NUL bytes", 0, std::string(4, '\0'), kTAVIEncodingASCII}),
    [](const auto& info) { return CaseName(info.param.what); });

// --- The clock and the log ---------------------------------------------------------------

long double Monotonic() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long double>(now.tv_sec) + static_cast<long double>(now.tv_nsec) / 1e9L;
}

// Three times, the probe's clock must fall between two monotonic readings taken around it.
TEST_F(PathsTest, TheClockIsTheMonotonicClock) {
    StartProbe();
    auto time = Probe<long double (*)()>("probe_LinuxGetTime");
    for (int i = 0; i < 3; ++i) {
        const long double before = Monotonic();
        const long double now = time();
        const long double after = Monotonic();
        EXPECT_LE(before, now);
        EXPECT_LE(now, after);
    }
}

// Ticks are checked against sixtieths of the monotonic clock read just before and after each tick
// call.
TEST_F(PathsTest, TicksAreSixtiethsOfTheMonotonicClock) {
    StartProbe();
    auto ticks = Probe<int64_t (*)()>("probe_TickCount");
    // Each reading lies between the ticks of clock readings taken around it,
    // so the growth between two readings is bounded the same way.
    const long double before1 = Monotonic();
    const int64_t ticks1 = ticks();
    const long double after1 = Monotonic();
    const timespec pause{0, 100 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    const long double before2 = Monotonic();
    const int64_t ticks2 = ticks();
    const long double after2 = Monotonic();

    // Each reading must lie between floor(before × 60) and floor(after × 60); for example,
    // readings of 10.000 s and 10.001 s allow exactly 600 ticks.
    EXPECT_GE(ticks1, static_cast<int64_t>(std::floor(before1 * 60)));
    EXPECT_LE(ticks1, static_cast<int64_t>(std::floor(after1 * 60)));
    EXPECT_GE(ticks2 - ticks1, static_cast<int64_t>(std::floor(before2 * 60) - std::floor(after1 * 60)));
    EXPECT_LE(ticks2 - ticks1, static_cast<int64_t>(std::floor(after2 * 60) - std::floor(before1 * 60)));
    // The 100 ms pause sits between the two readings, so their difference must reach this floor.
    EXPECT_GE(ticks2 - ticks1, 5) << "a tenth of a second is six ticks";
}

// Fixture for the debug-log tests: StandardError captures what one call writes to standard error.
class DebugLogs : public PathsTest {
protected:
    // What the call wrote to standard error.
    template <class Call>
    std::string StandardError(Call call) {
        // Flushing first keeps output already buffered in stderr from landing in the capture file.
        std::fflush(stderr);
        char name[] = "/tmp/tavlogXXXXXX";
        // The temporary file is unlinked at once; its descriptor keeps working until closed, and
        // the file then disappears.
        int file = mkstemp(name);
        EXPECT_GE(file, 0);
        unlink(name);
        // fd 2 is saved, pointed at the file for the call, flushed, then restored, so later output
        // goes to the real standard error again.
        int saved = dup(2);
        dup2(file, 2);
        call();
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        std::string written;
        char buffer[256];
        // fd 2 shared the file's offset while it was redirected, leaving it at the end, so it is
        // rewound before reading back.
        lseek(file, 0, SEEK_SET);
        for (ssize_t n; (n = read(file, buffer, sizeof buffer)) > 0;) written.append(buffer, static_cast<size_t>(n));
        close(file);
        return written;
    }
};

// UTF-8 text is written as is, MacRoman 8E is converted to é's UTF-8 bytes C3 A9, and nil writes
// only the line feed.
TEST_F(DebugLogs, WriteTheStringAsUTF8AndALineFeed) {
    StartProbe(2013.04);
    auto log = Probe<void (*)(TAVIstringStruct*)>("probe_DebugLog");
    TAVIstringStruct* utf8 = String("h\xC3\xA9llo");
    TAVIstringStruct* macRoman = String("caf\x8E", kTAVIEncodingMacRoman);
    EXPECT_EQ(StandardError([&] { log(utf8); }), "h\xC3\xA9llo\n");
    EXPECT_EQ(StandardError([&] { log(macRoman); }), "caf\xC3\xA9\n");
    EXPECT_EQ(StandardError([&] { log(nullptr); }), "\n");
    host().Release(utf8);
    host().Release(macRoman);
}

}  // namespace
