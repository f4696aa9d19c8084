/*
 * Runs FileSystem against real files in a temporary folder, with most weight on WriteAtomic: a
 * write either puts the whole new content in place or leaves the old file as it was. Failures are
 * provoked through the system itself, with a file size limit, folder permissions or a regular file
 * where a folder is needed. Those limits and permissions outlast the call under test, so each test
 * puts them back before it reads the results. LogRecorder then tells a reported failure from a
 * quiet one.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/platform/FileSystem.h"
#include "TestSupport.h"

using namespace engine;
using testsupport::LogRecorder;
using testsupport::TempFolder;

namespace {

// Sorted because directory_iterator promises no order, so results compare directly with a sorted
// list. Hidden files are included; a folder that cannot be opened throws.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileSystem, WriteThenReadRoundTripsTextAndBinary) {
    TempFolder tmp;
    std::string file = tmp / "save.json";
    ASSERT_TRUE(FileSystem::WriteAtomic(file, "{\"level\": 7}"));
    EXPECT_EQ(FileSystem::ReadText(file), "{\"level\": 7}");

    // Zero bytes at the start and in the middle would cut the content short if it were handled as
    // a C string.
    std::vector<uint8_t> bytes = {0, 1, 2, 0xff, 0, 42};
    ASSERT_TRUE(FileSystem::WriteAtomic(file, bytes));
    EXPECT_EQ(FileSystem::ReadBytes(file), bytes);

    std::string big(300 * 1024, 'x');  // more than one read buffer
    // One odd byte well inside the 307200 makes chunks that are swapped or repeated show up, which
    // equal bytes would hide.
    big[123457] = 'y';
    ASSERT_TRUE(FileSystem::WriteAtomic(file, big));
    EXPECT_EQ(FileSystem::ReadText(file), big);

    // An empty file reads back as "", which is distinct from the nullopt of a missing one. It also
    // shows that nothing of the longer content remains.
    ASSERT_TRUE(FileSystem::WriteAtomic(file, std::string_view()));
    EXPECT_EQ(FileSystem::ReadText(file), "");
    // Only the target is left: no temporary files pile up.
    EXPECT_EQ(FolderEntries(tmp.Path()), std::vector<std::string>{"save.json"});
}

TEST(FileSystem, ReplacingKeepsTheFileMode) {
    TempFolder tmp;
    std::string file = tmp / "settings";
    ASSERT_TRUE(FileSystem::WriteAtomic(file, "a"));
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // The mask drops the file type bits. mkstemp creates files as 0600, so a temporary file made
    // that way needs its mode set before it becomes the target.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // 0600 differs from the 0644 of a new file, so the next check passes only if the replaced
    // file's mode is carried over.
    chmod(file.c_str(), 0600);
    ASSERT_TRUE(FileSystem::WriteAtomic(file, "b"));
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A missing file is a normal answer and logs nothing; a folder, in the next test, gives the same
// nullopt but with an error.
TEST(FileSystem, MissingFileIsAQuietNullopt) {
    TempFolder tmp;
    LogRecorder log;
    EXPECT_EQ(FileSystem::ReadText(tmp / "none"), std::nullopt);
    EXPECT_EQ(FileSystem::ReadBytes(tmp / "none"), std::nullopt);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_FALSE(FileSystem::Exists(tmp / "none"));
}

TEST(FileSystem, ReadingAFolderIsAnError) {
    TempFolder tmp;
    LogRecorder log;
    // Linux lets a folder be opened for reading and fails at the read itself, so a successful open
    // does not mean there is content.
    EXPECT_EQ(FileSystem::ReadText(tmp.Path()), std::nullopt);
    EXPECT_TRUE(log.Has(LogType::Error, "cannot read"));
}

// A write that fails half-way (here: the file size limit, like a full disk) must leave the old
// content and no temporary file behind.
TEST(FileSystem, FailedWriteLeavesTheOldFile) {
    TempFolder tmp;
    std::string file = tmp / "save.json";
    ASSERT_TRUE(FileSystem::WriteAtomic(file, "old"));

    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default kills the process. With the
    // signal ignored, the write returns an error instead.
    auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered: an unprivileged process may raise it again up to the hard
    // limit, but could not restore a lowered hard limit. 16 bytes let the 4096-byte write start
    // and then stop it.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool ok;
    {
        LogRecorder log;
        ok = FileSystem::WriteAtomic(file, std::string(4096, 'n'));
        EXPECT_TRUE(log.Has(LogType::Error, "save.json"));
    }
    // The limit binds every file this process writes, so it is lifted before the results are
    // checked.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(FileSystem::ReadText(file), "old");
    EXPECT_EQ(FolderEntries(tmp.Path()), std::vector<std::string>{"save.json"});
}

TEST(FileSystem, UnwritableFolderFailsAndKeepsTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root; the size-limit test covers this";
    TempFolder tmp;
    std::string file = tmp / "save.json";
    ASSERT_TRUE(FileSystem::WriteAtomic(file, "old"));
    // Without write permission on the folder no temporary file can be created in it, so the write
    // fails before it touches the target, although the target itself is still writable.
    chmod(tmp.Path().c_str(), 0555);
    LogRecorder log;
    EXPECT_FALSE(FileSystem::WriteAtomic(file, "new"));
    // Deleting entries needs write permission on the folder, so it must be back before `tmp` is
    // cleaned up.
    chmod(tmp.Path().c_str(), 0755);
    EXPECT_TRUE(log.Has(LogType::Error, "temporary file"));
    EXPECT_EQ(FileSystem::ReadText(file), "old");
}

// The writer thread reports failures itself, once: the quiet form describes them and logs nothing.
TEST(FileSystem, QuietWriteDescribesTheFailureWithoutLogging) {
    TempFolder tmp;
    ASSERT_TRUE(FileSystem::WriteAtomic(tmp / "blocker", "a file where a folder should be"));
    std::string text = "new", error;
    // A view into `text`, which has to stay alive and unchanged while `bytes` is in use.
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    LogRecorder log;
    EXPECT_FALSE(FileSystem::WriteAtomic(tmp / "blocker/save", bytes, error));
    EXPECT_NE(error.find("cannot create a temporary file"), std::string::npos) << error;
    EXPECT_NE(error.find("blocker/save"), std::string::npos) << error;
    EXPECT_FALSE(FileSystem::WriteAtomic(tmp.Path(), bytes, error));
    EXPECT_NE(error.find("it is a folder"), std::string::npos) << error;
    EXPECT_EQ(log.Count(), 0u);
    // `error` still holds the previous failure here; success must empty it, so that old text is
    // not taken for a new failure.
    EXPECT_TRUE(FileSystem::WriteAtomic(tmp / "save", bytes, error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(FileSystem::ReadText(tmp / "save"), "new");
}

// What a write cut short by a kill leaves (its temporary file) goes; nothing else does.
TEST(FileSystem, RemoveStaleTemporariesTakesOnlyTheLeftoversOfThatFile) {
    TempFolder tmp;
    std::string file = tmp / "save";
    ASSERT_TRUE(FileSystem::WriteAtomic(file, "kept"));
    std::vector<std::string> leftovers;
    for (int i = 0; i < 3; ++i) {  // the names the atomic write itself makes
        // mkstemp overwrites the six X's in place, hence the writable buffer, and returns an open
        // descriptor that has to be closed.
        std::string name = file + ".tmp-XXXXXX";
        int fd = mkstemp(name.data());
        ASSERT_GE(fd, 0);
        close(fd);
        leftovers.push_back(name);
    }
    // Near misses that must survive: suffixes of three, seven or no characters, a dot among the
    // six, text after them, another base name, and a missing dash.
    std::vector<std::string> kept = {"save", "save.unreadable-20261224-101010", "save.tmp-abc", "save.tmp-abcdefg",
                                      "save.tmp-ab.cde", "save.tmp-abcdef.old", "other.tmp-abcdef", "xsave.tmp-abcdef",
                                      "save.tmp-", "save.tmpabcdef"};
    for (auto& name : kept) {
        // Already written above with the content "kept", which the end of the test checks.
        if (name == "save") continue;
        ASSERT_TRUE(FileSystem::WriteAtomic(tmp / name, "x"));
    }
    std::filesystem::create_directory(tmp / "save.tmp-FOLDER");  // a folder with the name is not ours
    kept.push_back("save.tmp-FOLDER");
    // FOLDER and LINKED both have six letters and fit the name pattern, so only their file type
    // keeps these two entries.
    ASSERT_EQ(symlink(file.c_str(), (tmp / "save.tmp-LINKED").c_str()), 0);  // nor a link
    kept.push_back("save.tmp-LINKED");
    std::sort(kept.begin(), kept.end());

    EXPECT_EQ(FileSystem::RemoveStaleTemporaries(file), 3);
    EXPECT_EQ(FolderEntries(tmp.Path()), kept);
    EXPECT_EQ(FileSystem::ReadText(file), "kept");
    EXPECT_EQ(FileSystem::RemoveStaleTemporaries(file), 0);
    // A missing folder counts as nothing to remove.
    EXPECT_EQ(FileSystem::RemoveStaleTemporaries(tmp / "no/such/folder/save"), 0);
}

TEST(FileSystem, WriteRefusesFoldersAndMissingParents) {
    TempFolder tmp;
    LogRecorder log;
    EXPECT_FALSE(FileSystem::WriteAtomic(tmp.Path(), "x"));
    EXPECT_TRUE(log.Has(LogType::Error, "it is a folder"));
    // Missing parents are not created by a write; callers use MakeDirectories first.
    EXPECT_FALSE(FileSystem::WriteAtomic(tmp / "no/such/folder/file", "x"));
    EXPECT_FALSE(FileSystem::WriteAtomic("", "x"));
    EXPECT_FALSE(FileSystem::WriteAtomic(tmp / "dir/", "x"));
    EXPECT_TRUE(FileSystem::IsDirectory(tmp.Path()));
}

TEST(FileSystem, MakeDirectoriesCreatesParentsAndRefusesFiles) {
    TempFolder tmp;
    std::string deep = tmp / "a/b/c";
    EXPECT_TRUE(FileSystem::MakeDirectories(deep));
    EXPECT_TRUE(FileSystem::IsDirectory(deep));
    EXPECT_TRUE(FileSystem::MakeDirectories(deep));  // already there is fine
    ASSERT_TRUE(FileSystem::WriteAtomic(tmp / "a/file", "x"));
    EXPECT_TRUE(FileSystem::Exists(tmp / "a/file"));
    EXPECT_FALSE(FileSystem::IsDirectory(tmp / "a/file"));
    LogRecorder log;
    // A file at the end of the path, a file in the middle of it, and an empty path all fail.
    EXPECT_FALSE(FileSystem::MakeDirectories(tmp / "a/file"));
    EXPECT_FALSE(FileSystem::MakeDirectories(tmp / "a/file/below"));
    EXPECT_FALSE(FileSystem::MakeDirectories(""));
    EXPECT_TRUE(log.Has(LogType::Error, "a/file"));
}

TEST(FileSystem, RemoveIsIdempotent) {
    TempFolder tmp;
    ASSERT_TRUE(FileSystem::WriteAtomic(tmp / "f", "x"));
    EXPECT_TRUE(FileSystem::Remove(tmp / "f"));
    EXPECT_FALSE(FileSystem::Exists(tmp / "f"));
    // True means the file is absent afterwards, not that this call deleted it.
    EXPECT_TRUE(FileSystem::Remove(tmp / "f"));
}

TEST(FileSystem, PathHelpers) {
    struct JoinCase {
        const char *a, *b, *expected;
    };
    // Exactly one slash ends up at the seam, however many the two sides bring: "a//" and "/b" give
    // "a/b". An empty side adds none.
    for (auto c : {JoinCase{"a", "b", "a/b"}, JoinCase{"a/", "b", "a/b"}, JoinCase{"a//", "/b", "a/b"},
                   JoinCase{"/", "b", "/b"}, JoinCase{"", "b", "b"}, JoinCase{"a", "", "a"},
                   JoinCase{"/x/y", "z/w", "/x/y/z/w"}})
        EXPECT_EQ(FileSystem::Join(c.a, c.b), c.expected) << c.a << " + " << c.b;
    struct ParentCase {
        const char *path, *expected;
    };
    // A trailing slash is ignored before the last part is cut, so "/a/b/" gives "/a". A bare name
    // has no parent and gives "".
    for (auto c : {ParentCase{"/a/b/c", "/a/b"}, ParentCase{"/a/b/", "/a"}, ParentCase{"/a", "/"},
                   ParentCase{"name", ""}, ParentCase{"rel/name", "rel"}})
        EXPECT_EQ(FileSystem::ParentFolder(c.path), c.expected) << c.path;
}

}  // namespace
