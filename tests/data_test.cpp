// Raw bytes of host strings and memory blocks on every host version, and the
// framework's memory and handle functions.
#include <cstring>
#include <initializer_list>
#include <optional>
#include <vector>

#include "probe_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

// The tests only pass twData pointers between probe functions and never look inside one.
class twData;
// A handle points at a 32-bit length word; the handle tests read it through *handle, with the data
// right after it.
typedef uint32_t* twHandle;

namespace {

using tavtest::CaseName;
using tavtest::ProbeTest;

// Host versions on both sides of 2017.0, where direct reads of host records end.
const double kVersions[] = {0.0, 2012.0, 2013.0, 2016.99, 2017.0, 2019.02};

using tavtest::U16;
using tavtest::VersionName;

// Byte i holds i, so in a 100-byte block each byte's value equals its offset, and the first byte
// of a view shows where the view begins.
std::string Counting(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i);
    return bytes;
}

// Each helper calls a probe function by name; every test calls StartProbe before using them.
class DataTest : public ProbeTest {
protected:
    twData* OfString(TAVIstringStruct* string) {
        return Probe<twData* (*)(TAVIstringStruct*)>("probe_NewDataOfString")(string);
    }
    twData* OfBlock(TAVImemoryBlockStruct* block, unsigned offset, unsigned length) {
        return Probe<twData* (*)(TAVImemoryBlockStruct*, unsigned, unsigned)>("probe_NewDataOfBlock")(block, offset,
                                                                                                      length);
    }
    void Delete(twData* data) { Probe<void (*)(twData*)>("probe_DeleteData")(data); }
    const char* Address(twData* data) { return Probe<const char* (*)(twData*)>("probe_DataBytes")(data); }
    uint32_t Length(twData* data) { return Probe<uint32_t (*)(twData*)>("probe_DataLength")(data); }
    // Copies Length bytes from the view's address; a null address, as views of nothing give,
    // yields an empty string without reading.
    std::string Bytes(twData* data) {
        const char* address = Address(data);
        return address ? std::string(address, Length(data)) : std::string();
    }

    // Counts references from the host's ledger; a value not found there counts as 0.
    int References(const void* handle, tavhost::ValueKind kind) {
        tavhost::HostValue* value = host().ledger().Find(handle, kind, "test");
        return value ? value->references : 0;
    }
    int References(TAVIstringStruct* string) { return References(string, tavhost::ValueKind::String); }
    int References(TAVImemoryBlockStruct* block) { return References(block, tavhost::ValueKind::Object); }

    // The host's own address for the block's bytes, against which view addresses are compared.
    char* BlockData(TAVImemoryBlockStruct* block) { return static_cast<char*>(tavhost::MemoryBlockData(block)); }
};

// ---- Strings

struct StringCase {
    const char* what;
    std::string bytes;
    // Encoding the host string is made with; the viewed bytes must not change with it.
    uint32_t encoding;
};

void PrintTo(const StringCase& c, std::ostream* os) { *os << c.what; }

const StringCase kStringCases[] = {
    {"ASCII", "abc", kTAVIEncodingUTF8},
    {"UTF-8 is not converted", "caf\xC3\xA9", kTAVIEncodingUTF8},
    {"MacRoman is not converted", "\x8E", kTAVIEncodingMacRoman},
    {"UTF-16 keeps its mark and order", U16({0xFFFE, 0x6100}), kTAVIEncodingUTF16},
    {"no encoding", "\xE9\xFF", kTAVIEncodingNone},
    {"a NUL inside", std::string("a\0b", 3), kTAVIEncodingUTF8},
    {"empty", "", kTAVIEncodingUTF8},
};

class DataStringBytes : public DataTest, public ::testing::WithParamInterface<std::tuple<StringCase, double>> {};

// On every host version the view's bytes and length match the string's and the view holds one
// extra reference until it is deleted. Below 2017.0 the address is one byte past the record's
// buffer and PluginGetStringData is not looked up; from 2017.0 on it is.
TEST_P(DataStringBytes, AreViewedAsTheyAre) {
    const auto& [c, version] = GetParam();
    StartProbe(version);
    TAVIstringStruct* string = String(c.bytes, c.encoding);
    twData* data = OfString(string);
    EXPECT_EQ(Bytes(data), c.bytes);
    EXPECT_EQ(Length(data), c.bytes.size());
    EXPECT_EQ(References(string), 2) << "the view holds a reference";
    if (version < 2017.0) {
        EXPECT_EQ(Address(data), string->buffer + 1) << "old hosts' records are read in place";
        EXPECT_EQ(host().LookupCount("PluginGetStringData"), 0u);
    } else {
        EXPECT_GT(host().LookupCount("PluginGetStringData"), 0u) << "newer hosts hand the bytes out";
    }
    Delete(data);
    EXPECT_EQ(References(string), 1);
    host().Release(string);
}

INSTANTIATE_TEST_SUITE_P(Hosts, DataStringBytes,
                         ::testing::Combine(::testing::ValuesIn(kStringCases), ::testing::ValuesIn(kVersions)),
                         [](const auto& info) {
                             // Test names join the case description and the host version.
                             return CaseName(std::get<0>(info.param).what) + "_" +
                                    VersionName(std::get<1>(info.param));
                         });

// With PluginGetStringData hidden on a 2017.0 host, the probe is expected to look up
// StringGetCString instead, and the UTF-8 bytes still come out as given.
TEST_F(DataTest, WithoutStringDataANewHostGivesTheStringsContents) {
    tavhost::HostConfig config;
    config.version = 2017.0;
    config.hiddenServices = {"PluginGetStringData"};
    StartProbe(std::move(config));
    TAVIstringStruct* string = String("caf\xC3\xA9");
    const char* bytes = nullptr;
    uint32_t length = 0;
    Probe<void (*)(TAVIstringStruct*, const char**, uint32_t*)>("probe_StackDataOfString")(string, &bytes, &length);
    EXPECT_EQ(std::string(bytes, length), "caf\xC3\xA9");
    EXPECT_GT(host().LookupCount("StringGetCString"), 0u);
    host().Release(string);
}

TEST_F(DataTest, NothingViewedReleasesNothing) {
    StartProbe();
    // A null string and null blocks, with or without offset and length, all view nothing, and
    // Delete accepts such views.
    for (twData* data : {OfString(nullptr), OfBlock(nullptr, 0, 0), OfBlock(nullptr, 10, 20)}) {
        EXPECT_EQ(Address(data), nullptr);
        EXPECT_EQ(Length(data), 0u);
        Delete(data);
    }
}

// ---- Memory blocks

struct BlockCase {
    const char* what;
    unsigned offset, length;
    int expectedOffset;  // -1: no address
    // Length after the view is cut at the block's end.
    uint32_t expectedLength;
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.what; }

// Against a 100-byte block, length 0 means up to the end, so (10, 0) views 90 bytes; (90, 20) is
// cut to 10; offset 100 gives the end address with 0 bytes; offsets past 100 give no address.
// 0xFFFFFFFF plus 5 wraps to 4 in 32 bits, yet it still gives no address.
const BlockCase kBlockCases[] = {
    {"offset 0 and length 0 view the whole block", 0, 0, 0, 100},
    {"offset 10 and length 20 view bytes 10 to 29", 10, 20, 10, 20},
    {"the whole length", 0, 100, 0, 100},
    {"an offset with length 0 is cut at the end", 10, 0, 10, 90},
    {"a length past the end is cut at the end", 90, 20, 90, 10},
    {"an offset at the end views nothing", 100, 0, 100, 0},
    {"an offset beyond the end views nothing", 101, 0, -1, 0},
    {"the largest offset views nothing", 0xFFFFFFFFu, 5, -1, 0},
};

class DataBlockBytes : public DataTest, public ::testing::WithParamInterface<std::tuple<BlockCase, double>> {};

// Each view must lie inside the block and hold one reference to it until deleted, on every host
// version.
TEST_P(DataBlockBytes, StayWithinTheBlock) {
    const auto& [c, version] = GetParam();
    StartProbe(version);
    TAVImemoryBlockStruct* block = tavhost::NewMemoryBlock(Counting(100));
    ASSERT_NE(block, nullptr);
    twData* data = OfBlock(block, c.offset, c.length);
    if (c.expectedOffset < 0) {
        EXPECT_EQ(Address(data), nullptr);
    } else {
        // Counting's bytes make the expected offset visible too: the view's first byte equals
        // expectedOffset.
        EXPECT_EQ(Address(data), BlockData(block) + c.expectedOffset);
    }
    EXPECT_EQ(Length(data), c.expectedLength);
    EXPECT_EQ(References(block), 2) << "the view holds a reference";
    // Hosts before 2017.0 let the view read the block's object directly.
    size_t lookups = host().LookupCount("memoryBlockGetSize") + host().LookupCount("memoryBlockGetPtr");
    if (version < 2017.0) {
        EXPECT_EQ(lookups, 0u);
    } else {
        EXPECT_GT(lookups, 0u);
    }
    Delete(data);
    EXPECT_EQ(References(block), 1);
    host().Release(block);
}

INSTANTIATE_TEST_SUITE_P(Hosts, DataBlockBytes,
                         ::testing::Combine(::testing::ValuesIn(kBlockCases), ::testing::ValuesIn(kVersions)),
                         [](const auto& info) {
                             return CaseName(std::get<0>(info.param).what) + "_" +
                                    VersionName(std::get<1>(info.param));
                         });

class DataBlockAccess : public DataTest, public ::testing::WithParamInterface<double> {};

// "four" gives size 4 and its bytes; a null block gives size 0 and a null pointer.
TEST_P(DataBlockAccess, GivesSizeAndData) {
    StartProbe(GetParam());
    auto size = Probe<int32_t (*)(TAVImemoryBlockStruct*)>("probe_BlockSize");
    auto ptr = Probe<void* (*)(TAVImemoryBlockStruct*)>("probe_BlockPtr");
    TAVImemoryBlockStruct* block = tavhost::NewMemoryBlock("four");
    EXPECT_EQ(size(block), 4);
    ASSERT_NE(ptr(block), nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(ptr(block)), 4), "four");
    EXPECT_EQ(size(nullptr), 0);
    EXPECT_EQ(ptr(nullptr), nullptr);
    host().Release(block);
}

// An empty block's view keeps the block's address with length 0, unlike the views that get no
// address at all.
TEST_P(DataBlockAccess, EmptyBlockViewsNothingAtItsAddress) {
    StartProbe(GetParam());
    TAVImemoryBlockStruct* block = tavhost::NewMemoryBlock("");
    ASSERT_NE(block, nullptr);
    twData* data = OfBlock(block, 0, 0);
    EXPECT_EQ(Address(data), BlockData(block));
    EXPECT_EQ(Length(data), 0u);
    Delete(data);
    host().Release(block);
}

// A block wrapped around a caller's buffer reports size -1; the view takes offset and length as
// named, so (4, 8) gives "456789ab", while length 0 has no size to run to and views nothing.
TEST_P(DataBlockAccess, BlockOfUnknownSizeViewsWhatTheCallerNames) {
    StartProbe(GetParam());
    // 31 characters plus the NUL fill the 32 bytes.
    char buffer[32] = "0123456789abcdefghijklmnopqrstu";
    TAVImemoryBlockStruct* block = Probe<TAVImemoryBlockStruct* (*)(void*)>("probe_PtrToMemoryBlock")(buffer);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Probe<int32_t (*)(TAVImemoryBlockStruct*)>("probe_BlockSize")(block), -1);
    twData* named = OfBlock(block, 4, 8);
    EXPECT_EQ(Address(named), buffer + 4);
    EXPECT_EQ(Bytes(named), "456789ab");
    twData* whole = OfBlock(block, 4, 0);
    EXPECT_EQ(Length(whole), 0u) << "there is no whole size to take";
    Delete(named);
    Delete(whole);
    host().Release(block);
}

INSTANTIATE_TEST_SUITE_P(Hosts, DataBlockAccess, ::testing::ValuesIn(kVersions),
                         [](const auto& info) { return VersionName(info.param); });

// ---- The host's memory blocks, as the framework meets them

struct MadeBlockCase {
    const char* what;
    // Picks the probe function: probe_NewMemoryBlock for "service", probe_ConstructMemoryBlock
    // otherwise.
    const char* how;  // "service" or "constructor"
    int32_t size;
    // Byte limit given to the host, or none.
    std::optional<uint32_t> limit;
    bool made;
    int32_t expectedSize;
};

void PrintTo(const MadeBlockCase& c, std::ostream* os) { *os << c.what; }

// With a limit of 64, 64 bytes fit; at 65 the service makes no block while the constructor still
// makes one, left empty. A negative size makes no block.
const MadeBlockCase kMadeBlockCases[] = {
    {"the service makes zeroed blocks", "service", 64, std::nullopt, true, 64},
    {"the service makes empty blocks", "service", 0, std::nullopt, true, 0},
    {"a negative size makes no block", "service", -1, std::nullopt, false, 0},
    {"the service reaches the limit", "service", 64, 64u, true, 64},
    {"the service fails beyond the limit", "service", 65, 64u, false, 0},
    {"the constructor gives the block its bytes", "constructor", 64, std::nullopt, true, 64},
    {"the constructor beyond the limit leaves the block empty", "constructor", 65, 64u, true, 0},
};

class DataHostBlocks : public DataTest, public ::testing::WithParamInterface<std::tuple<MadeBlockCase, double>> {};

// Size and bytes read through the probe have to agree with the host's MemoryBlockBytes, all zero,
// on versions 0.0 and 2017.0.
TEST_P(DataHostBlocks, AreReadTheSameDirectlyAndThroughServices) {
    const auto& [c, version] = GetParam();
    tavhost::HostConfig config;
    config.version = version;
    config.memoryBlockByteLimit = c.limit;
    StartProbe(std::move(config));
    auto make = Probe<TAVImemoryBlockStruct* (*)(int32_t)>(std::string(c.how) == "service" ? "probe_NewMemoryBlock"
                                                                                         : "probe_ConstructMemoryBlock");
    TAVImemoryBlockStruct* block = make(c.size);
    ASSERT_EQ(block != nullptr, c.made);
    // No block was made, so there is nothing to check or release.
    if (!block) return;
    EXPECT_TRUE(Probe<bool (*)(TAVIobjectStruct*)>("probe_IsMemoryBlock")(block));
    EXPECT_EQ(Probe<int32_t (*)(TAVImemoryBlockStruct*)>("probe_BlockSize")(block), c.expectedSize);
    auto* data = static_cast<const char*>(Probe<void* (*)(TAVImemoryBlockStruct*)>("probe_BlockPtr")(block));
    // The data pointer is only checked for positive sizes; MemoryBlockBytes below covers the empty
    // case.
    if (c.expectedSize > 0) {
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(std::string(data, static_cast<size_t>(c.expectedSize)), std::string(c.expectedSize, '\0'));
    }
    EXPECT_EQ(tavhost::MemoryBlockBytes(block), std::string(c.expectedSize, '\0'));
    host().Release(block);
}

INSTANTIATE_TEST_SUITE_P(Hosts, DataHostBlocks,
                         ::testing::Combine(::testing::ValuesIn(kMadeBlockCases), ::testing::Values(0.0, 2017.0)),
                         [](const auto& info) {
                             return CaseName(std::get<0>(info.param).what) + "_" +
                                    VersionName(std::get<1>(info.param));
                         });

TEST_F(DataTest, OtherObjectsAreNoMemoryBlocks) {
    StartProbe();
    // A text encoding is a host object but not a memory block.
    TAVIobjectStruct* encoding = tavhost::NewTextEncoding(kTAVIEncodingUTF8);
    EXPECT_FALSE(Probe<bool (*)(TAVIobjectStruct*)>("probe_IsMemoryBlock")(encoding));
    host().Release(encoding);
}

// ---- Ownership and chains

TEST_F(DataTest, LeakHandsTheReferencesOver) {
    StartProbe();
    TAVIstringStruct* string = String("abc");
    TAVImemoryBlockStruct* block = tavhost::NewMemoryBlock("xyz");
    twData* ofString = OfString(string);
    twData* ofBlock = OfBlock(block, 0, 0);
    auto leak = Probe<void (*)(twData*)>("probe_LeakData");
    // Leaking hands each view's reference to the caller: after Delete both values still count 2,
    // so the test releases each twice, once for its own reference and once for the leaked one.
    leak(ofString);
    leak(ofBlock);
    // A leaked view can still be read until it is deleted.
    EXPECT_EQ(Bytes(ofString), "abc") << "the bytes stay viewable";
    Delete(ofString);
    Delete(ofBlock);
    EXPECT_EQ(References(string), 2);
    EXPECT_EQ(References(block), 2);
    // The caller took the views' references over.
    host().Release(string);
    host().Release(block);
    host().Release(string);
    host().Release(block);
}

// Each add puts the view at the head, so the chain is the newest item and a lookup returns the
// newest view of a value. The string one holds its own reference plus two views, 3; freeing the
// chain releases every view, back to 1.
TEST_F(DataTest, ChainFindsTheNewestViewOfAValue) {
    StartProbe();
    TAVIstringStruct* one = String("one");
    TAVIstringStruct* two = String("two");
    TAVIstringStruct* absent = String("absent");
    TAVImemoryBlockStruct* block = tavhost::NewMemoryBlock("block");
    auto add = Probe<twData* (*)(twData*, twData*)>("probe_AddDataChain");
    auto findString = Probe<twData* (*)(twData*, TAVIstringStruct*)>("probe_RecycleString");
    auto findBlock = Probe<twData* (*)(twData*, TAVImemoryBlockStruct*)>("probe_RecycleBlock");

    twData* olderOne = OfString(one);
    twData* viewOfBlock = OfBlock(block, 0, 0);
    twData* viewOfTwo = OfString(two);
    twData* newerOne = OfString(one);
    twData* chain = nullptr;
    for (twData* item : {olderOne, viewOfBlock, viewOfTwo, newerOne}) chain = add(chain, item);

    EXPECT_EQ(chain, newerOne);
    EXPECT_EQ(findString(chain, one), newerOne);
    EXPECT_EQ(findString(chain, two), viewOfTwo);
    EXPECT_EQ(findBlock(chain, block), viewOfBlock);
    EXPECT_EQ(findString(chain, absent), nullptr);
    // A null value or a null chain finds nothing.
    EXPECT_EQ(findString(chain, nullptr), nullptr);
    EXPECT_EQ(findString(nullptr, one), nullptr);
    EXPECT_EQ(References(one), 3);

    Probe<void (*)(twData*)>("probe_FreeDataChain")(chain);
    EXPECT_EQ(References(one), 1);
    EXPECT_EQ(References(block), 1);
    for (TAVIstringStruct* string : {one, two, absent}) host().Release(string);
    host().Release(block);
}

// ---- Memory functions

class DataMemoryTest : public DataTest {
protected:
    // Every memory test needs a started probe, so SetUp starts one with the defaults.
    void SetUp() override {
        DataTest::SetUp();
        StartProbe();
    }
    // Sizes are int64_t so tests can pass values beyond 32 bits and see them refused.
    void* Allocate(int64_t size) { return Probe<void* (*)(int64_t)>("probe_AllocateClearMemory")(size); }
    void* Resize(void* p, int64_t size) { return Probe<void* (*)(void*, int64_t)>("probe_ResizeMemory")(p, size); }
    void Free(void* p) { Probe<void (*)(void*)>("probe_FreeMemoryNow")(p); }
    twHandle NewHandle(int64_t length) { return Probe<twHandle (*)(int64_t)>("probe_allocateHandle")(length); }
    char* Lock(twHandle handle) { return static_cast<char*>(Probe<void* (*)(twHandle)>("probe_lockHandle")(handle)); }
    uint32_t HandleSize(twHandle handle) { return Probe<uint32_t (*)(twHandle)>("probe_getHandleSize")(handle); }
    twHandle ResizeHandle(twHandle handle, int64_t length) {
        return Probe<twHandle (*)(twHandle, int64_t)>("probe_resizeHandle")(handle, length);
    }
    void FreeHandle(twHandle handle) { Probe<void (*)(twHandle)>("probe_freeHandle")(handle); }
};

// Sizes from 1 up to below 2^31 are accepted; zero, negatives, 2^31 and INT64_MIN give null, and
// accepted memory is zeroed.
TEST_F(DataMemoryTest, AllocateClearMemoryRefusesSizesOutOfRange) {
    struct {
        const char* what;
        int64_t size;
        bool allocated;
    } cases[] = {
        {"zero", 0, false},           {"negative", -1, false},       {"beyond 31 bits", int64_t{1} << 31, false},
        {"the lowest", INT64_MIN, false}, {"one byte", 1, true},      {"a few bytes", 64, true},
    };
    for (const auto& c : cases) {
        auto* p = static_cast<unsigned char*>(Allocate(c.size));
        EXPECT_EQ(p != nullptr, c.allocated) << c.what;
        if (!p) continue;
        for (int64_t i = 0; i < c.size; ++i) EXPECT_EQ(p[i], 0) << c.what << " byte " << i;
        Free(p);
    }
    // Freeing null is expected to be accepted without effect.
    Free(nullptr);
}

// Growing 8 bytes to 4096 keeps the first 8; refused sizes return null and leave the old block in
// place, which is why grown is still freed at the end.
TEST_F(DataMemoryTest, ResizeMemoryKeepsTheBytesAndRefusesSizesOutOfRange) {
    auto* p = static_cast<char*>(Allocate(8));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "abcdefgh", 8);
    auto* grown = static_cast<char*>(Resize(p, 4096));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(std::string(grown, 8), "abcdefgh");
    for (int64_t size : {int64_t{0}, int64_t{-1}, int64_t{1} << 31}) {
        EXPECT_EQ(Resize(grown, size), nullptr) << size;
        EXPECT_EQ(std::string(grown, 8), "abcdefgh") << "the block is left as it was";
    }
    Free(grown);
}

// Moving 4 bytes from buffer to buffer + 1 turns "abcdefgh" into "aabcdfgh"; filling 3 bytes with
// 'z' gives "zzzcdfgh"; clearing the last two bytes leaves two NULs.
TEST_F(DataMemoryTest, MoveFillAndClear) {
    char buffer[] = "abcdefgh";
    auto move = Probe<void (*)(void*, const void*, int64_t)>("probe_MoveMemory");
    auto fill = Probe<void (*)(void*, int, int64_t)>("probe_FillMemory");
    auto clear = Probe<void (*)(void*, int64_t)>("probe_ClearMemory");
    move(buffer + 1, buffer, 4);
    EXPECT_EQ(std::string(buffer, 8), "aabcdfgh") << "overlapping moves are safe";
    fill(buffer, 'z', 3);
    EXPECT_EQ(std::string(buffer, 8), "zzzcdfgh");
    clear(buffer + 6, 2);
    EXPECT_EQ(std::string(buffer, 8), std::string("zzzcdf\0\0", 8));
    // Zero and negative counts must leave the buffer untouched.
    for (int64_t count : {int64_t{0}, int64_t{-5}}) {
        move(buffer, "12345678", count);
        fill(buffer, 'q', count);
        clear(buffer, count);
    }
    EXPECT_EQ(std::string(buffer, 8), std::string("zzzcdf\0\0", 8)) << "no count, no change";
}

// A handle is a 4-byte length word followed by zeroed data; lengths 0 and 16 are accepted, -1,
// 2^32 and UINT32_MAX are refused, and a null handle gives size 0 and a null lock.
TEST_F(DataMemoryTest, HandlesKeepTheirLengthBeforeTheData) {
    struct {
        const char* what;
        int64_t length;
        bool allocated;
    } cases[] = {
        {"an empty handle", 0, true},
        {"a few bytes", 16, true},
        {"a negative length", -1, false},
        {"beyond 32 bits", int64_t{1} << 32, false},
        {"more than memory can address", UINT32_MAX, false},
    };
    for (const auto& c : cases) {
        twHandle handle = NewHandle(c.length);
        EXPECT_EQ(handle != nullptr, c.allocated) << c.what;
        if (!handle) continue;
        EXPECT_EQ(HandleSize(handle), static_cast<uint32_t>(c.length)) << c.what;
        EXPECT_EQ(*handle, static_cast<uint32_t>(c.length)) << c.what;
        char* data = Lock(handle);
        EXPECT_EQ(data, reinterpret_cast<char*>(handle) + 4) << c.what << ": the data follows the length word";
        for (int64_t i = 0; i < c.length; ++i) EXPECT_EQ(data[i], 0) << c.what;
        FreeHandle(handle);
    }
    EXPECT_EQ(HandleSize(nullptr), 0u);
    EXPECT_EQ(Lock(nullptr), nullptr);
}

// Resizing keeps the leading bytes: 4 to 8 keeps "abcd", 8 to 2 keeps "ab", and 0 still leaves a
// handle. A refused resize returns null and frees the handle it was given, which AddressSanitizer
// shows as a poisoned address.
TEST_F(DataMemoryTest, ResizeHandleKeepsTheDataAndFreesOnRefusal) {
    twHandle handle = NewHandle(4);
    ASSERT_NE(handle, nullptr);
    std::memcpy(Lock(handle), "abcd", 4);
    handle = ResizeHandle(handle, 8);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(HandleSize(handle), 8u);
    EXPECT_EQ(std::string(Lock(handle), 4), "abcd");
    handle = ResizeHandle(handle, 2);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(HandleSize(handle), 2u);
    EXPECT_EQ(std::string(Lock(handle), 2), "ab");
    handle = ResizeHandle(handle, 0);
    ASSERT_NE(handle, nullptr) << "an empty handle is still a handle";
    EXPECT_EQ(HandleSize(handle), 0u);

    // 0x7FFFFFF1 is one byte above the largest length the next test accepts.
    for (int64_t length : {int64_t{-1}, int64_t{0x7FFFFFF1}, int64_t{1} << 32}) {
        twHandle refused = NewHandle(4);
        ASSERT_NE(refused, nullptr);
        EXPECT_EQ(ResizeHandle(refused, length), nullptr) << length;
#if defined(__SANITIZE_ADDRESS__)
        EXPECT_TRUE(__asan_address_is_poisoned(refused)) << length << ": the handle was freed";
#endif
    }
    FreeHandle(handle);
}

// Writing index 0x7FFFFFEF, the last byte of 0x7FFFFFF0, makes the whole length have to be backed
// by memory.
TEST_F(DataMemoryTest, ResizeHandleTakesTheLargestLength) {
    twHandle handle = NewHandle(4);
    ASSERT_NE(handle, nullptr);
    std::memcpy(Lock(handle), "abcd", 4);
    handle = ResizeHandle(handle, 0x7FFFFFF0);
    ASSERT_NE(handle, nullptr) << "2 GiB less 16 bytes is within range";
    EXPECT_EQ(HandleSize(handle), 0x7FFFFFF0u);
    EXPECT_EQ(std::string(Lock(handle), 4), "abcd");
    Lock(handle)[0x7FFFFFEF] = 'z';
    FreeHandle(handle);
}

// FreeLater with true leaves the memory with the caller, who still writes to it and frees it;
// false frees it at once, which AddressSanitizer shows as poisoned; a null pointer is accepted.
TEST_F(DataMemoryTest, FreeLaterFreesUnlessHandedBack) {
    auto freeLater = Probe<void (*)(void*, bool)>("probe_FreeLater");
    auto* kept = static_cast<char*>(Allocate(16));
    ASSERT_NE(kept, nullptr);
    freeLater(kept, true);
    std::memcpy(kept, "still mine", 10);
    EXPECT_EQ(std::string(kept, 10), "still mine");
    Free(kept);

    void* freed = Allocate(16);
    ASSERT_NE(freed, nullptr);
    freeLater(freed, false);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(__asan_address_is_poisoned(freed));
#endif
    freeLater(nullptr, false);
}

}  // namespace
