// qvrutil's folder-item members as programs call them: the parts of a name,
// display paths, volume sizes against the system's own figures, the working
// directory, and the members that only a Mac can answer.
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "qvrutil_fixture.h"

namespace {

using tavtest::CaseName;

using ItemString = TAVIstringStruct* (*)(TAVIfolderItemStruct*);
using ItemDisplayPath = TAVIstringStruct* (*)(TAVIfolderItemStruct*, TAVIstringStruct*);
using ItemSize = int64_t (*)(TAVIfolderItemStruct*);
using ItemBlock = TAVImemoryBlockStruct* (*)(TAVIfolderItemStruct*);
using ItemBlockWithName = TAVImemoryBlockStruct* (*)(TAVIfolderItemStruct*, TAVIstringStruct**);
using BlockItem = TAVIfolderItemStruct* (*)(TAVImemoryBlockStruct*);
using BlockItemWithName = TAVIfolderItemStruct* (*)(TAVImemoryBlockStruct*, TAVIstringStruct*);
using ChangeDirectory = bool (*)(TAVIfolderItemStruct*);

// The declaration of the global that changes the process's working directory, shared by the three
// working-directory tests, which each look the method up by this exact text.
constexpr const char kSetCurrentWorkingDirectory[] = "SetCurrentWorkingDirectoryQVR(path as folderitem) as boolean";

// Each test gets a fresh, empty temporary folder. The process's working directory is saved before
// the test and put back after it, because SetCurrentWorkingDirectoryQVR moves it for the whole
// process and later tests would otherwise start somewhere else.
class FolderItemsTest : public tavtest::UtilTest {
protected:
    void SetUp() override {
        UtilTest::SetUp();
        // With a null buffer and size 0, getcwd allocates a buffer of the needed length, so the
        // buffer has to be freed below once copied.
        char* cwd = getcwd(nullptr, 0);
        ASSERT_NE(cwd, nullptr);
        savedCwd_ = cwd;
        std::free(cwd);
        // A set but empty TMPDIR counts as unset. With TMPDIR unset, the pattern becomes
        // "/tmp/qvrutil-folders-XXXXXX".
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qvrutil-folders-XXXXXX";
        // mkdtemp writes the unique name over the six X's inside pattern's own buffer, so after
        // success pattern holds the created folder's path.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }

    void TearDown() override {
        // The saved directory is restored before the temporary folder is deleted, so a test that
        // moved into the folder does not leave the process inside a removed directory.
        EXPECT_EQ(chdir(savedCwd_.c_str()), 0);
        // file.txt is the only entry any test creates in the folder. The results are not checked,
        // because most tests never create it and removing it then fails without harm.
        std::remove((folder_ + "/file.txt").c_str());
        rmdir(folder_.c_str());
        UtilTest::TearDown();
    }

    // A string result as its bytes, released; nullopt for nil.
    std::optional<std::string> Take(TAVIstringStruct* result) {
        // A nil string result becomes nullopt. Any other result must be UTF-8; on failure the
        // message shows its bytes.
        if (!result) return std::nullopt;
        EXPECT_EQ(tavhost::Encoding(result), kTAVIEncodingUTF8) << tavhost::Bytes(result);
        std::string bytes = tavhost::Bytes(result);
        // Take drops the caller's reference, so the result must not be used again after this call.
        host().Release(result);
        return bytes;
    }

    // An item whose "Name" the test chose (the host fills it from the path).
    TAVIfolderItemStruct* ItemNamed(const std::string& name, uint32_t encoding) {
        // The path's last part, "item", has no dot. Any extension the members report can therefore
        // only come from the Name set below, not from the path.
        TAVIfolderItemStruct* item = tavhost::NewFolderItem(folder_ + "/item");
        TAVIstringStruct* value = String(name, encoding);
        EXPECT_TRUE(tavhost::services::SetProperty<TAVIstringStruct*>(item, "Name", value));
        // Only the test's own reference to the value is dropped here, once it has been set as the
        // Name.
        host().Release(value);
        return item;
    }

    // Gives an empty string if getcwd fails, so a comparison against it fails instead of crashing.
    std::string CurrentDirectory() {
        char* cwd = getcwd(nullptr, 0);
        std::string path = cwd ? cwd : "";
        std::free(cwd);
        return path;
    }

    // Holds the path as mkdtemp built it, without resolving symbolic links. The working-directory
    // test compares against realpath for that reason.
    std::string folder_;

private:
    // Used only by SetUp and TearDown to put the working directory back.
    std::string savedCwd_;
};

// --- Name parts ------------------------------------------------------------------

struct NameCase {
    // Printed by PrintTo and turned into the test's name by CaseName.
    const char* what;
    std::string name;
    // The encoding the Name string is built with. The Latin-1 case checks that the parts still
    // come back as UTF-8.
    uint32_t encoding;
    std::optional<std::string> extension;         // nullopt: nil (empty)
    std::optional<std::string> withoutExtension;  // as UTF-8
};

// gtest prints only the description instead of dumping the struct's bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.what; }

// The split is made at the last dot that is not the first byte. For example, "archive.tar.gz"
// splits at its second dot into "archive.tar" and "gz". An empty extension comes back as nil:
// "notes." gives "notes", and ".." splits at index 1 into "." and nothing. In the Latin-1 case,
// byte E4 becomes C3 A4 in UTF-8.
const NameCase kNames[] = {
    {"the last dot starts the extension", "archive.tar.gz", kTAVIEncodingUTF8, "gz", "archive.tar"},
    {"a leading dot marks a hidden name", ".bashrc", kTAVIEncodingUTF8, std::nullopt, ".bashrc"},
    {"a name without a dot", "README", kTAVIEncodingUTF8, std::nullopt, "README"},
    {"an empty name", "", kTAVIEncodingUTF8, std::nullopt, ""},
    {"a trailing dot gives an empty extension", "notes.", kTAVIEncodingUTF8, std::nullopt, "notes"},
    {"a lone dot is hidden", ".", kTAVIEncodingUTF8, std::nullopt, "."},
    {"two dots split at the second", "..", kTAVIEncodingUTF8, std::nullopt, "."},
    {"a hidden name may have an extension", ".config.old", kTAVIEncodingUTF8, "old", ".config"},
    {"parts come back as UTF-8", "d\xC3\xA4t\xC3\xA4.t\xC3\xBCt", kTAVIEncodingUTF8, "t\xC3\xBCt",
     "d\xC3\xA4t\xC3\xA4"},
    {"a Latin-1 name is read as UTF-8", "d\xE4t\xE4.txt", kTAVIEncodingLatin1, "txt", "d\xC3\xA4t\xC3\xA4"},
};

class NameParts : public FolderItemsTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameParts, SplitAtTheLastDotThatDoesNotStartTheName) {
    const NameCase& c = GetParam();
    TAVIfolderItemStruct* item = ItemNamed(c.name, c.encoding);
    // The extension is compared through Take, so nil matches the nullopt cases.
    EXPECT_EQ(Take(Extension<ItemString>("folderitem", "NameExtensionQVR as string")(item)), c.extension);
    TAVIstringStruct* without = Extension<ItemString>("folderitem", "NameWithoutExtensionQVR as string")(item);
    // Unlike the extension, the name without its extension must be non-nil in every case, even for
    // the empty name.
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(tavhost::Bytes(without), c.withoutExtension);
    host().Release(without);
    // None of the name cases may raise.
    EXPECT_FALSE(tavhost::TakeException());
    host().Release(item);
}

INSTANTIATE_TEST_SUITE_P(Names, NameParts, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return CaseName(info.param.what); });

// ".bashrc" has nothing to strip, so the member returns the very Name string with one more
// reference instead of a copy.
TEST_F(FolderItemsTest, ANameWithoutExtensionIsTheSameStringWithANewReference) {
    TAVIfolderItemStruct* item = tavhost::NewFolderItem(folder_ + "/.bashrc");
    TAVIstringStruct* name = nullptr;
    ASSERT_TRUE(tavhost::services::GetProperty<TAVIstringStruct*>(item, "Name", &name));
    // The count is read after GetProperty has taken its own reference, so the member's call must
    // add exactly one.
    const int32_t before = host().ledger().Find(name, tavhost::ValueKind::String, "test")->references;
    TAVIstringStruct* without = Extension<ItemString>("folderitem", "NameWithoutExtensionQVR as string")(item);
    EXPECT_EQ(without, name);
    EXPECT_EQ(host().ledger().Find(name, tavhost::ValueKind::String, "test")->references, before + 1);
    // Two releases balance the member's reference and GetProperty's reference.
    host().Release(without);
    host().Release(name);
    host().Release(item);
}

// A nil Name gives nil for both parts. The empty-name case above instead gets a non-nil name
// without extension.
TEST_F(FolderItemsTest, ANameTheHostCannotGiveHasNoParts) {
    TAVIfolderItemStruct* item = tavhost::NewFolderItem(folder_ + "/a.txt");
    ASSERT_TRUE(tavhost::services::SetProperty<TAVIstringStruct*>(item, "Name", nullptr));
    EXPECT_EQ(Take(Extension<ItemString>("folderitem", "NameExtensionQVR as string")(item)), std::nullopt);
    EXPECT_EQ(Take(Extension<ItemString>("folderitem", "NameWithoutExtensionQVR as string")(item)), std::nullopt);
    host().Release(item);
}

TEST_F(FolderItemsTest, VolumeUUIDIsEmpty) {
    TAVIfolderItemStruct* item = tavhost::NewFolderItem(folder_);
    // On this platform the member answers nil and does not raise.
    EXPECT_EQ(Extension<ItemString>("folderitem", "VolumeUUIDQVR as string")(item), nullptr);
    EXPECT_FALSE(tavhost::TakeException());
    host().Release(item);
}

// --- Display paths ---------------------------------------------------------------

struct DisplayPathCase {
    const char* what;
    std::string path;
    std::optional<std::string> delimiter;  // nullopt: nil
    // The encoding of the delimiter string. The Latin-1 byte BB must reach the result as C2 BB.
    uint32_t delimiterEncoding;
    std::string expected;
};

void PrintTo(const DisplayPathCase& c, std::ostream* os) { *os << c.what; }

// A path deeper than the room the display path starts with.
std::string LongPath(const std::string& separator) {
    std::string path;
    // The same builder makes the expected text with ":" as separator, because the top "/" is
    // followed by the delimiter before each part.
    for (int i = 0; i < 60; ++i) path += separator + "folder-" + std::to_string(i) + "-with-a-long-name";
    return path;
}

// The top shows as "/", and the delimiter goes before each later name. With ":", "/usr/lib"
// becomes "/" + ":usr" + ":lib". The top alone adds no delimiter. A name that is not valid UTF-8
// shows the bad byte as EF BF BD, the replacement character.
const DisplayPathCase kDisplayPaths[] = {
    {"colons from the top down", "/usr/lib", ":", kTAVIEncodingUTF8, "/:usr:lib"},
    {"the default slash", "/usr/lib", "/", kTAVIEncodingUTF8, "//usr/lib"},
    {"the top alone", "/", ":", kTAVIEncodingUTF8, "/"},
    {"a delimiter of several bytes", "/usr/lib", " > ", kTAVIEncodingUTF8, "/ > usr > lib"},
    {"the delimiter in UTF-8", "/usr/lib", "\xBB", kTAVIEncodingLatin1, "/\xC2\xBBusr\xC2\xBBlib"},
    {"a nil delimiter joins the names", "/usr/lib", std::nullopt, kTAVIEncodingUTF8, "/usrlib"},
    {"a file name that is no UTF-8 shows as text", "/tmp/caf\xE9/x", ":", kTAVIEncodingUTF8,
     "/:tmp:caf\xEF\xBF\xBD:x"},
    {"a path longer than the first room", LongPath("/"), ":", kTAVIEncodingUTF8, "/" + LongPath(":")},
};

class DisplayPaths : public FolderItemsTest, public ::testing::WithParamInterface<DisplayPathCase> {};

TEST_P(DisplayPaths, JoinTheDisplayNamesOfTheParentsAndTheItem) {
    const DisplayPathCase& c = GetParam();
    TAVIfolderItemStruct* item = tavhost::NewFolderItem(c.path);
    // A nil delimiter is passed as nullptr, so only a string created here is released below.
    TAVIstringStruct* delimiter = c.delimiter ? String(*c.delimiter, c.delimiterEncoding) : nullptr;
    // The "/" default in the declaration is not applied here, because the C call always passes a
    // delimiter.
    auto displayPath = Extension<ItemDisplayPath>("folderitem", "DisplayPathQVR(delimiter as string = \"/\") as string");
    EXPECT_EQ(Take(displayPath(item, delimiter)), c.expected);
    if (delimiter) host().Release(delimiter);
    host().Release(item);
}

INSTANTIATE_TEST_SUITE_P(Paths, DisplayPaths, ::testing::ValuesIn(kDisplayPaths),
                         [](const auto& info) { return CaseName(info.param.what); });

// Display names, not file names, and a parent without one adds nothing, not
// even its delimiter.
TEST_F(FolderItemsTest, DisplayPathsShowDisplayNamesAndSkipParentsWithoutOne) {
    // The path need not exist. Its parents are reached through the Parent property: lib is
    // "/usr/lib" and usr is "/usr".
    TAVIfolderItemStruct* item = tavhost::NewFolderItem("/usr/lib/locale");
    TAVIobjectStruct* lib = nullptr;
    ASSERT_TRUE(tavhost::services::GetProperty<TAVIobjectStruct*>(item, "Parent", &lib));
    TAVIobjectStruct* usr = nullptr;
    ASSERT_TRUE(tavhost::services::GetProperty<TAVIobjectStruct*>(lib, "Parent", &usr));
    TAVIstringStruct* shown = String("Bibliothek \xE2\x80\x93 32 Bit");
    ASSERT_TRUE(tavhost::services::SetProperty<TAVIstringStruct*>(lib, "DisplayName", shown));
    // With no display name, "usr" and the delimiter before it vanish. The expected text is
    // therefore "/:Bibliothek … :locale", not "/:usr:Bibliothek …".
    ASSERT_TRUE(tavhost::services::SetProperty<TAVIstringStruct*>(usr, "DisplayName", nullptr));
    TAVIstringStruct* colon = String(":");
    auto displayPath = Extension<ItemDisplayPath>("folderitem", "DisplayPathQVR(delimiter as string = \"/\") as string");
    EXPECT_EQ(Take(displayPath(item, colon)), "/:Bibliothek \xE2\x80\x93 32 Bit:locale");
    for (TAVIstringStruct* s : {shown, colon}) host().Release(s);
    // Each Parent read gave a reference, so both parents are released along with the item.
    for (TAVIobjectStruct* o : {usr, lib, item}) host().Release(o);
}

// --- Volume sizes ----------------------------------------------------------------

struct VolumeMember {
    // The member's declaration, used both for the lookup and for the test's name.
    const char* declaration;
    // Selects which statvfs64 count the member matches: f_blocks for the whole volume, or f_bavail
    // for the free blocks open to unprivileged users.
    fsblkcnt64_t statvfs64::*blocks;
    // True for the KB members, whose answer is the byte count divided by 1024.
    bool kilobytes;
};

const VolumeMember kVolumeMembers[] = {
    {"VolumeSizeQVR as Int64", &statvfs64::f_blocks, false},
    {"VolumeSizeKBQVR as Int64", &statvfs64::f_blocks, true},
    {"VolumeFreeSizeQVR as Int64", &statvfs64::f_bavail, false},
    {"VolumeFreeSizeKBQVR as Int64", &statvfs64::f_bavail, true},
};

// The figure the system gives for the path, as the member shows it.
std::optional<int64_t> SystemFigure(const std::string& path, const VolumeMember& member) {
    struct statvfs64 volume;
    if (statvfs64(path.c_str(), &volume) != 0) return std::nullopt;
    // statvfs counts blocks in units of f_frsize. For example, 1,000,000 blocks of 4096 bytes give
    // 4,096,000,000 bytes, which is 4,000,000 in kilobytes.
    int64_t bytes = static_cast<int64_t>(volume.*member.blocks) * static_cast<int64_t>(volume.f_frsize);
    // The division truncates, so 1500 bytes shows as 1 KB. A volume of no blocks gives 0 in either
    // unit.
    return member.kilobytes && bytes > 0 ? bytes / 1024 : bytes;
}

class VolumeSizes : public FolderItemsTest, public ::testing::WithParamInterface<VolumeMember> {
protected:
    // Looks up the member named by the current parameter each time it is called.
    ItemSize Member() { return Extension<ItemSize>("folderitem", GetParam().declaration); }

    // Free space moves while other programs write: the member's answer must
    // match the system's whenever the system says the same before and after.
    void ExpectSystemFigure(const std::string& path) {
        TAVIfolderItemStruct* item = tavhost::NewFolderItem(path);
        bool settled = false;
        // Each attempt brackets the member's call with two system readings. If they differ,
        // something wrote in between, and the attempt is retried. Twenty attempts are allowed.
        for (int attempt = 0; attempt < 20 && !settled; ++attempt) {
            std::optional<int64_t> before = SystemFigure(path, GetParam());
            ASSERT_TRUE(before) << path;
            int64_t answer = Member()(item);
            std::optional<int64_t> after = SystemFigure(path, GetParam());
            if (before != after) continue;
            settled = true;
            EXPECT_EQ(answer, *before) << path;
        }
        // Fails only when all twenty attempts saw the figure move.
        EXPECT_TRUE(settled) << "the volume of " << path << " never kept still";
        EXPECT_FALSE(tavhost::TakeException());
        host().Release(item);
    }
};

TEST_P(VolumeSizes, AreTheSystemsFiguresForTheItemsFileSystem) {
    // The file makes the second path an existing file, whose figures are those of the volume
    // holding it.
    std::FILE* file = std::fopen((folder_ + "/file.txt").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    ExpectSystemFigure(folder_);
    ExpectSystemFigure(folder_ + "/file.txt");
    // A file system of no blocks: 0, in bytes and in kilobytes.
    ExpectSystemFigure("/proc");
}

TEST_P(VolumeSizes, OfAMissingPathAreMinusOne) {
    // Neither "missing" nor the file exists, which gives -1 with no exception.
    TAVIfolderItemStruct* item = tavhost::NewFolderItem(folder_ + "/missing/file.txt");
    EXPECT_EQ(Member()(item), -1);
    EXPECT_FALSE(tavhost::TakeException());
    host().Release(item);
}

TEST_P(VolumeSizes, OfANilItemRaiseAndAreZero) {
    // A nil item gives 0 and raises a NilObjectException with error number 0.
    EXPECT_EQ(Member()(nullptr), 0);
    std::optional<tavhost::RaisedException> raised = tavhost::TakeException();
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->className, "NilObjectException");
    EXPECT_EQ(raised->message, "folderitem is nil");
    EXPECT_EQ(raised->errorNumber, 0);
}

INSTANTIATE_TEST_SUITE_P(Members, VolumeSizes, ::testing::ValuesIn(kVolumeMembers),
                         [](const auto& info) {
                             std::string name = info.param.declaration;
                             // The test name is the declaration's first word, so "VolumeSizeKBQVR
                             // as Int64" becomes "VolumeSizeKBQVR".
                             return CaseName(name.substr(0, name.find(' ')));
                         });

// --- The working directory -------------------------------------------------------

TEST_F(FolderItemsTest, TheWorkingDirectoryMovesToAFolder) {
    TAVIfolderItemStruct* item = tavhost::NewFolderItem(folder_);
    EXPECT_TRUE(Global<ChangeDirectory>(kSetCurrentWorkingDirectory)(item));
    // getcwd reports the resolved path, so it is compared with folder_ after realpath; TMPDIR may
    // lie under a symbolic link.
    char* resolved = realpath(folder_.c_str(), nullptr);
    ASSERT_NE(resolved, nullptr);
    EXPECT_EQ(CurrentDirectory(), resolved);
    std::free(resolved);
    EXPECT_FALSE(tavhost::TakeException());
    host().Release(item);
}

TEST_F(FolderItemsTest, TheWorkingDirectoryStaysWhereItIsForWhatIsNoFolder) {
    std::FILE* file = std::fopen((folder_ + "/file.txt").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    const std::string before = CurrentDirectory();
    // Neither a missing path nor a plain file is a folder. Each must give false without raising
    // and leave the working directory as it was.
    for (const std::string& path : {folder_ + "/missing", folder_ + "/file.txt"}) {
        TAVIfolderItemStruct* item = tavhost::NewFolderItem(path);
        EXPECT_FALSE(Global<ChangeDirectory>(kSetCurrentWorkingDirectory)(item)) << path;
        EXPECT_FALSE(tavhost::TakeException()) << path;
        EXPECT_EQ(CurrentDirectory(), before) << path;
        host().Release(item);
    }
}

TEST_F(FolderItemsTest, TheWorkingDirectoryOfANilItemRaises) {
    const std::string before = CurrentDirectory();
    // A nil item gives false and raises, with the working directory unchanged.
    EXPECT_FALSE(Global<ChangeDirectory>(kSetCurrentWorkingDirectory)(nullptr));
    std::optional<tavhost::RaisedException> raised = tavhost::TakeException();
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->className, "NilObjectException");
    EXPECT_EQ(raised->message, "folderitem is nil");
    EXPECT_EQ(CurrentDirectory(), before);
}

// --- Members only a Mac answers --------------------------------------------------

enum class MacCall { Item, ItemWithName, Block, NilBlock, BlockWithName, NilBlockWithName };

struct MacOnlyCase {
    const char* what;
    const char* declaration;
    // Chooses the member's signature and whether a nil memoryblock is passed.
    MacCall call;
    const char* className;
    const char* message;
};

void PrintTo(const MacOnlyCase& c, std::ostream* os) { *os << c.what; }

// Each member raises UnsupportedOperationException on this platform; the FSSpec members name the
// 32-bit limit. The nil-memoryblock cases expect NilObjectException instead of the platform
// message.
const MacOnlyCase kMacOnly[] = {
    {"FSSpecQVR", "FSSpecQVR as memoryblock", MacCall::Item, "UnsupportedOperationException",
     "Only for Mac OS with 32 bit."},
    {"FSRefQVR", "FSRefQVR as memoryblock", MacCall::Item, "UnsupportedOperationException", "Only for Mac OS."},
    {"FSRefNameQVR", "FSRefNameQVR(byref name as string) as memoryblock", MacCall::ItemWithName,
     "UnsupportedOperationException", "Only for Mac OS."},
    {"NewFolderItemFSSpecQVR", "NewFolderItemFSSpecQVR(fsspec as memoryblock) as FolderItem", MacCall::Block,
     "UnsupportedOperationException", "Only for Mac OS with 32 bit."},
    {"NewFolderItemFSSpecQVR of nil", "NewFolderItemFSSpecQVR(fsspec as memoryblock) as FolderItem",
     MacCall::NilBlock, "NilObjectException", "memoryblock is nil"},
    {"NewFolderItemFSRefQVR", "NewFolderItemFSRefQVR(fsref as memoryblock) as FolderItem", MacCall::Block,
     "UnsupportedOperationException", "Only for Mac OS."},
    {"NewFolderItemFSRefQVR of nil", "NewFolderItemFSRefQVR(fsref as memoryblock) as FolderItem",
     MacCall::NilBlock, "NilObjectException", "memoryblock is nil"},
    {"NewFolderItemFSRefNameQVR", "NewFolderItemFSRefNameQVR(fsref as memoryblock,name as string) as FolderItem",
     MacCall::BlockWithName, "UnsupportedOperationException", "Only for Mac OS."},
    {"NewFolderItemFSRefNameQVR of nil",
     "NewFolderItemFSRefNameQVR(fsref as memoryblock,name as string) as FolderItem", MacCall::NilBlockWithName,
     "NilObjectException", "memoryblock is nil"},
};

class MacOnly : public FolderItemsTest, public ::testing::WithParamInterface<MacOnlyCase> {};

TEST_P(MacOnly, RaisesAndAnswersNil) {
    const MacOnlyCase& c = GetParam();
    TAVIfolderItemStruct* item = tavhost::NewFolderItem(folder_);
    // A non-nil block of 80 bytes, each 0x01, for the cases that pass one.
    TAVImemoryBlockStruct* block = tavhost::NewMemoryBlock(std::string(80, '\x01'));
    TAVIstringStruct* name = String("name");
    // A separate copy of the pointer is passed by address to the byref member, so any write to it
    // shows as a change.
    TAVIstringStruct* byrefName = name;
    // One variable holds either the memoryblock or the folderitem result.
    TAVIobjectStruct* result = nullptr;
    switch (c.call) {
        case MacCall::Item: result = Extension<ItemBlock>("folderitem", c.declaration)(item); break;
        case MacCall::ItemWithName:
            result = Extension<ItemBlockWithName>("folderitem", c.declaration)(item, &byrefName);
            break;
        case MacCall::Block: result = Global<BlockItem>(c.declaration)(block); break;
        case MacCall::NilBlock: result = Global<BlockItem>(c.declaration)(nullptr); break;
        case MacCall::BlockWithName: result = Global<BlockItemWithName>(c.declaration)(block, name); break;
        case MacCall::NilBlockWithName: result = Global<BlockItemWithName>(c.declaration)(nullptr, name); break;
    }
    EXPECT_EQ(result, nullptr);
    // Only the ItemWithName case passes byrefName, so in every other case this holds as a matter
    // of course.
    EXPECT_EQ(byrefName, name) << "the name is left as it was";
    std::optional<tavhost::RaisedException> raised = tavhost::TakeException();
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->className, c.className);
    EXPECT_EQ(raised->message, c.message);
    EXPECT_EQ(raised->errorNumber, 0);
    // The name is released once, since the byref call left the pointer unchanged.
    host().Release(name);
    host().Release(block);
    host().Release(item);
}

INSTANTIATE_TEST_SUITE_P(Members, MacOnly, ::testing::ValuesIn(kMacOnly),
                         [](const auto& info) { return CaseName(info.param.what); });

}  // namespace
