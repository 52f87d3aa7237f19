/*
 * Exercises file access against real folders, in-memory files and byte streams. The Files fixture
 * makes a temporary folder the working directory and points the static root and documents paths
 * into it, so its tests read the root first, fall back to the documents folder and write only to
 * the latter. The save tests put obstacles in the way of the temporary file, or end the process
 * midway, and then check that the old blob still loads. The remaining tests need no folder and
 * cover path rules, MemFile limits and the serialized layout of strings and version tags.
 */
#include "engine/core/debug/DebugStats.h"
#include "engine/files/File.h"
#include "engine/files/FileMgr.h"
#include "engine/files/FileResMgr.h"
#include "engine/files/PersistentMgr.h"
#include "engine/files/SerializeStream.h"
#include "engine/core/hash/HashedName.h"
#include "platform/IPFileMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Kesto;
namespace fs = std::filesystem;

namespace {
// Each test works in a fresh folder holding resIOS/ (the root) and docs/ (the documents folder).
class Files : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/gulper-files-XXXXXX";
        // mkdtemp replaces the X's in the array, so it has to be a writable array and not a string
        // literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // Must be read before the change of directory below, since TearDown returns to it.
        m_oldCwd = fs::current_path();
        fs::current_path(m_dir);
        fs::create_directories("resIOS/gfx/sub");
        fs::create_directories("docs");
        write("resIOS/gfx/Title.png", "HELLO");
        write("resIOS/gfx/b.txt", "bb");
        write("docs/user.txt", "from documents");
        // The root is relative and depends on the working directory set above, while the documents
        // path is absolute.
        FileMgr::setRoot("resIOS/");
        FileMgr::setDocumentsPath((m_dir + "/docs").c_str());
    }
    void TearDown() override {
        // Leaves the folder before deleting it, so that the process never stands in a removed
        // directory.
        fs::current_path(m_oldCwd);
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    static void write(const std::string& path, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the bytes are on disk when
        // the function returns. The folder must exist already.
        std::ofstream(path, std::ios::binary) << text;
    }
    IPFileMgr m_files;
    std::string m_dir;
    fs::path m_oldCwd;
};
} // namespace

TEST_F(Files, RootKeepsOneTrailingSlash) {
    FileMgr::setRoot("resIOS");
    EXPECT_EQ(FileMgr::getRoot(), "resIOS/");
    FileMgr::setRoot("resIOS/");
    EXPECT_EQ(FileMgr::getRoot(), "resIOS/");
    // An empty root stays empty: adding a slash would turn relative paths into absolute ones.
    FileMgr::setRoot("");
    EXPECT_EQ(FileMgr::getRoot(), "");
}

TEST_F(Files, RootedFileReadsItsBytesFollowedByANul) {
    File file("gfx/Title.png", true);
    EXPECT_EQ(file.getFullPath(), "resIOS/gfx/Title.png");
    // The id comes from the path below the root, in any letter case, and not from the full path.
    EXPECT_EQ(file.getId(), hashPathName("gfx/title.png"));
    file.load();
    uint32_t size = 0;
    const uint8_t* data = file.getData(&size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::memcmp(data, "HELLO", 5), 0);
    // The terminator lies beyond the reported size of 5, so the bytes can be used as a C string.
    EXPECT_EQ(data[5], 0);
    char buffer[8] = {};
    // Three of five bytes, then a request for eight that gets the remaining two: a short read
    // reports what it copied.
    EXPECT_EQ(file.read(buffer, 3), 3u);
    EXPECT_EQ(file.read(buffer, 8), 2u);
    file.seek(100); // past the end
    EXPECT_EQ(file.read(buffer, 8), 0u);
    file.unload();
    EXPECT_FALSE(file.isLoaded());
}

TEST_F(Files, MissingFileFails) {
    File file("gfx/none.png", true);
    file.load();
    // load() itself reports nothing here, so a caller has to look at the state or at the data
    // pointer.
    EXPECT_EQ(file.getState(), kResourceStateFailed);
    EXPECT_EQ(file.getData(), nullptr);
    EXPECT_EQ(file.getSize(), 0u);
}

TEST_F(Files, DocumentsFolderIsTheFallback) {
    uint32_t size = 0;
    // The name exists only in docs/, so the read succeeds only through the fallback.
    uint8_t* data = m_files.readWhole("user.txt", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data)), "from documents");
    m_files.freeData(data);
    EXPECT_TRUE(m_files.exists("gfx/b.txt"));
    EXPECT_FALSE(m_files.exists("gfx/missing"));
}

TEST_F(Files, WritesGoToTheDocumentsFolderOnly) {
    // A file of that name in the root is read, but writing it creates the documents' copy.
    std::unique_ptr<File> file(m_files.openFile("gfx/b.txt"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getFullPath(), "resIOS/gfx/b.txt");
    // The file was found in the root, yet opening it for writing switches to the path below docs/,
    // creating docs/gfx/ on the way.
    ASSERT_TRUE(file->open(File::kModeWrite));
    EXPECT_TRUE(file->writeString("new"));
    file->close();
    std::ifstream root("resIOS/gfx/b.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(root), {}), "bb");
    // A string is stored as a 4-byte length and its characters: 4 + 3 = 7.
    EXPECT_EQ(fs::file_size("docs/gfx/b.txt"), 7u);
    // Read back from where it was written.
    ASSERT_TRUE(file->open(File::kModeRead));
    std::string text;
    uint32_t length = 0;
    // Reads just the length prefix; 3 proves that the documents' copy was opened, since the root's
    // file is only 2 bytes long.
    EXPECT_EQ(file->read(&length, 4), 4u);
    EXPECT_EQ(length, 3u);
    file->close();
    // Without a documents folder nothing is written.
    FileMgr::setDocumentsPath("");
    // Found again in the root, so opening for reading would still be possible; only the write has
    // nowhere to go.
    std::unique_ptr<File> nowhere(m_files.openFile("gfx/b.txt"));
    ASSERT_NE(nowhere, nullptr);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(nowhere->open(File::kModeWrite));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("no documents folder"), std::string::npos);
    std::ifstream again("resIOS/gfx/b.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), "bb");
}

TEST_F(Files, PathsThatLeaveTheirFolderAreRefused) {
    // Lies in the test folder, one level above both resIOS/ and docs/, so each "../" path below
    // would reach a real file if it were let through.
    write("secret.txt", "secret");
    testing::internal::CaptureStdout();
    // Nonzero beforehand, to show that a refused read also sets the size to 0.
    uint32_t size = 7;
    EXPECT_EQ(m_files.readWhole("../secret.txt", &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(m_files.readWhole("gfx/../../secret.txt", nullptr), nullptr);
    EXPECT_EQ(m_files.readWhole("gfx\\..\\..\\secret.txt", nullptr), nullptr);
    // Names an existing file, so the null result comes from the path being absolute and not from a
    // missing file.
    const std::string absolute = m_dir + "/secret.txt";
    EXPECT_EQ(m_files.readWhole(absolute.c_str(), nullptr), nullptr);
    EXPECT_EQ(m_files.openFile("../secret.txt"), nullptr);
    EXPECT_EQ(m_files.openDirectory(".."), nullptr);
    const std::string longName(FileMgr::kMaxPath + 5, 'x');
    EXPECT_EQ(m_files.readWhole(longName.c_str(), nullptr), nullptr);
    char small[8];
    // The joined path needs 17 characters and a terminator but the buffer has 8. The answer is 0
    // and an empty string, not a shortened path that could name another file.
    EXPECT_EQ(m_files.makePath("gfx/", "long-name.png", small, sizeof small), 0);
    EXPECT_STREQ(small, "");
    uint8_t* blob = nullptr;
    PersistentMgr* none = nullptr;
    (void)none;
    IPPersistentMgr saves;
    // Blob names follow the same rule; a refused name is kFailed for save and kNotFound for load.
    EXPECT_EQ(saves.save("../escape.bin", "x", 1), PersistentMgr::kFailed);
    EXPECT_EQ(saves.load("/etc/passwd", &blob, &size), PersistentMgr::kNotFound);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("refused"), std::string::npos);
    EXPECT_EQ(blob, nullptr);
    EXPECT_FALSE(fs::exists(m_dir + "/escape.bin"));
}

TEST(FilePaths, EachRefusedPathGivesItsReasonAndALogLine) {
    using Refusal = FileMgr::PathRefusal;
    // Exactly kMaxPath characters is already too long.
    const std::string tooLong(FileMgr::kMaxPath, 'x');
    // Only a whole component ".." counts, so "..b" and "c.." pass. "gfx/.." is refused although it
    // would end at the folder itself, and backslashes count as separators, also at the start.
    const struct {
        const char* path;
        Refusal refusal;
    } cases[] = {
        {"gfx/b.txt", Refusal::kNone},
        {"gfx/..b/c..", Refusal::kNone},
        {nullptr, Refusal::kNull},
        {tooLong.c_str(), Refusal::kTooLong},
        {"/etc/passwd", Refusal::kAbsolute},
        {"\\server\\share", Refusal::kAbsolute},
        {"C:\\saves", Refusal::kAbsolute},
        {"../secret.txt", Refusal::kLeavesFolder},
        {"gfx/../../secret.txt", Refusal::kLeavesFolder},
        {"gfx\\..\\..\\secret.txt", Refusal::kLeavesFolder},
        {"gfx/..", Refusal::kLeavesFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path ? std::string(c.path).substr(0, 40) : "null");
        testing::internal::CaptureStdout();
        EXPECT_EQ(FileMgr::checkRelativePath(c.path, "test path"), c.refusal);
        // Must agree with checkRelativePath for each row. It runs inside the same capture, so an
        // accepted path has to stay silent in both functions.
        EXPECT_EQ(FileMgr::isSafeRelativePath(c.path), c.refusal == Refusal::kNone);
        const std::string out = testing::internal::GetCapturedStdout();
        if (c.refusal == Refusal::kNone) EXPECT_EQ(out, "");
        else EXPECT_NE(out.find("test path"), std::string::npos) << out;
    }
}

TEST_F(Files, DirectoryListing) {
    FileMgr::DirectoryIterator* it = m_files.openDirectory("gfx");
    ASSERT_NE(it, nullptr);
    std::vector<std::string> files;
    while (const char* name = m_files.nextEntry(it, FileMgr::kListFiles)) files.push_back(name);
    m_files.closeDirectory(it);
    // The order in which a directory lists its entries is not fixed, so the names are sorted
    // before comparing.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"Title.png", "b.txt"}));
    // Reaching the end does not rewind, so the second listing opens a new iterator.
    it = m_files.openDirectory("gfx");
    std::vector<std::string> dirs;
    while (const char* name = m_files.nextEntry(it, FileMgr::kListDirectories)) dirs.push_back(name);
    m_files.closeDirectory(it);
    EXPECT_EQ(dirs, (std::vector<std::string>{"sub"}));
    // A null iterator, which openDirectory gives for a refused path, can be read and closed
    // without harm.
    EXPECT_EQ(m_files.nextEntry(nullptr, 3), nullptr);
    m_files.closeDirectory(nullptr);
}

TEST_F(Files, FileResMgrSharesFilesByPath) {
    FileResMgr* mgr = TResH<FileResMgr, 2u>::getResourceMgr();
    EXPECT_EQ(mgr->getFlags(), 2u);
    File* a = m_files.loadFile("gfx/b.txt", FileMgr::getRoot().c_str());
    ASSERT_NE(a, nullptr);
    // The same path in capitals gives the same object, and this lookup counts as a second use.
    EXPECT_EQ(m_files.findOrCreateFile("GFX/B.TXT", FileMgr::getRoot().c_str()), a);
    uint32_t size = 0;
    EXPECT_STREQ(reinterpret_cast<const char*>(a->getData(&size)), "bb");
    // One release answers the one load, and two unuse calls answer loadFile and findOrCreateFile.
    // After the last one the manager has dropped the file, so the pointer must not be used again.
    Resource::release(a);
    Resource::unuse(a);
    Resource::unuse(a);
    EXPECT_EQ(mgr->getResourceCount(), 0u);
}

// Loads through the file resource manager, by file or by key, pass the debug watch: a watched
// file is reported once (no debugger stops this program) and the program goes on.
TEST_F(Files, LoadingAWatchedFileIsReportedOnce) {
    // The filter is a part of the path: "b.txt" matches "resIOS/gfx/b.txt".
    DebugStats::setWatchFilter("b.txt");
    testing::internal::CaptureStdout();
    File* a = m_files.loadFile("gfx/b.txt", FileMgr::getRoot().c_str());
    const std::string reported = testing::internal::GetCapturedStdout();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isLoaded());
    EXPECT_NE(reported.find("watched file " + FileMgr::getRootedPath("gfx/b.txt")), std::string::npos) << reported;
    EXPECT_FALSE(DebugStats::isWatched("gfx/b.txt")) << "watching stops after the first hit";
    Resource::release(a);
    Resource::unuse(a);

    // The first hit ended the watch, so a new filter has to be set before the load by key is
    // tried.
    DebugStats::setWatchFilter("Title");
    FileResMgr* mgr = TResH<FileResMgr, 2u>::getResourceMgr();
    testing::internal::CaptureStdout();
    Resource* title = ResourceMgr::useAndLoad(mgr, "gfx/Title.png");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("gfx/Title.png"), std::string::npos);
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(DebugStats::isWatched("gfx/Title.png"));
    Resource::release(title);
    Resource::unuse(title);
    // The filter is static state and would otherwise reach into later tests.
    DebugStats::setWatchFilter("");
}

TEST(MemFile, GrowsItsOwnBufferOnly) {
    // Starts with 4 bytes of its own, so the write of 10 forces it to grow.
    MemFile owned(4);
    owned.open(File::kModeWrite);
    const char ten[] = "0123456789";
    EXPECT_EQ(owned.write(ten, 10), 10u);
    EXPECT_EQ(owned.getCapacity(), 10u);
    EXPECT_EQ(owned.getSize(), 10u);
    EXPECT_EQ(owned.tell(), 10u);
    owned.seek(2);
    char out[4] = {};
    EXPECT_EQ(owned.read(out, 3), 3u);
    EXPECT_EQ(std::string(out, 3), "234");
    // Seeking past the end is allowed; the read after it simply returns 0 bytes.
    owned.seek(50);
    EXPECT_EQ(owned.read(out, 3), 0u);

    // Five letters and a terminator, of which the MemFile is given only the five. The terminator
    // stays outside its reach, which the string comparison below relies on.
    char caller[6] = "abcde";
    MemFile borrowed(caller, 5);
    borrowed.open(File::kModeWrite);
    borrowed.seek(3);
    EXPECT_EQ(borrowed.write("XYZW", 4), 2u); // only what fits: never reallocated
    EXPECT_EQ(borrowed.getCapacity(), 5u);
    EXPECT_STREQ(caller, "abcXY");
    EXPECT_EQ(borrowed.write("Q", 1), 0u);
    EXPECT_FALSE(borrowed.ownsData());
}

// A write that does not take every byte is a failure, in the file and in the two-way stream.
TEST(MemFile, ShortWritesAreFailures) {
    char caller[6] = "abcde";
    MemFile borrowed(caller, 5);
    borrowed.open(File::kModeWrite);
    EXPECT_FALSE(borrowed.writeString("xy")); // 4 + 2 bytes into 5
    borrowed.seek(0);
    // 4 + 1 = 5 bytes fill the buffer exactly, so the next write has no room at all.
    EXPECT_TRUE(borrowed.writeString("x"));
    EXPECT_FALSE(borrowed.writeCString("x"));
    SerializeStream stream;
    // Position 2 of 5 leaves 3 bytes, one too few for a 32-bit value.
    borrowed.seek(2);
    stream.initWrite(&borrowed);
    uint32_t value = 7;
    EXPECT_FALSE(stream.serializeU32(value)); // 3 bytes left
    std::string text = "abc";
    EXPECT_FALSE(stream.serializeString(text));
    // Position 1 leaves exactly 4 bytes: the value fits, and the version tag after it finds none.
    borrowed.seek(1);
    EXPECT_TRUE(stream.serializeU32(value));
    EXPECT_FALSE(stream.serializeVersion(NamedIndex{1, "full"}));
}

TEST(FileReader, StringsAndTruncatedLengths) {
    // The length is little-endian: 3, 0, 0, 0 announces three characters.
    uint8_t bytes[] = {3, 0, 0, 0, 'a', 'b'};
    MemFile file(bytes, sizeof bytes);
    FileReader reader(&file);
    std::string text = "old";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(reader.readString(text)); // 3 announced, 2 left: refused, nothing allocated
    EXPECT_NE(testing::internal::GetCapturedStdout().find("refused"), std::string::npos);
    EXPECT_TRUE(text.empty());
    // After a refused length the reader stands at the end, so later reads cannot take the leftover
    // bytes for valid data.
    EXPECT_EQ(reader.tell(), reader.size());
    uint8_t good[] = {2, 0, 0, 0, 'o', 'k', 9};
    MemFile goodFile(good, sizeof good);
    FileReader r2(&goodFile);
    EXPECT_TRUE(r2.readString(text));
    EXPECT_EQ(text, "ok");
    // A skip stops at the end: 4 + 2 bytes are read, one is left, and the position becomes 7 and
    // not 106.
    r2.skip(100);
    EXPECT_EQ(r2.tell(), 7u);
    uint8_t byte;
    EXPECT_EQ(r2.read(&byte, 1), 0u);
}

TEST(Path, SlashesExtensionsAndNames) {
    Path p("gfx\\menu\\title.tar.png");
    EXPECT_EQ(p.getPath(), "gfx/menu/title.tar.png");
    // "gfx/menu/" is 9 characters long, so the name starts at index 9.
    EXPECT_EQ(p.getNameOffset(), 9u);
    EXPECT_EQ(p.getFileName(), "title.tar.png");
    EXPECT_EQ(p.getExtension(), "png");
    // Unlike getExtension, this one starts at the first dot of the file name and keeps the dot. A
    // dot in a folder name does not count, as "a.b/c" shows.
    EXPECT_STREQ(getFileExtension("gfx\\menu\\title.tar.png"), ".tar.png");
    EXPECT_STREQ(getFileExtension("a.b/c"), "");
    p.setExtension("dds");
    EXPECT_EQ(p.getPath(), "gfx/menu/title.tar.dds");
    // An empty extension takes the dot away too, leaving "title.tar", whose extension is now
    // "tar".
    p.setExtension("");
    EXPECT_EQ(p.getPath(), "gfx/menu/title.tar");
    Path empty;
    EXPECT_EQ(empty.getExtension(), "");
    // A path ending in a slash has no file name, so there is nothing to give an extension to.
    Path dir("gfx/");
    dir.setExtension("png");
    EXPECT_EQ(dir.getPath(), "gfx/");
    IPFileMgr files;
    EXPECT_EQ(files.getFileName("a\\b/c.txt"), "c.txt");
    EXPECT_EQ(files.join("a/", "b"), "a/b");
}

TEST_F(Files, PersistenceSaveShorterAndNotFound) {
    IPPersistentMgr saves;
    std::vector<uint8_t> big(100, 7);
    EXPECT_EQ(saves.save("saveData.xml", big.data(), 100), PersistentMgr::kOk);
    // Shorter than the first save on purpose: 10 bytes on disk prove the old blob was replaced and
    // not overwritten from the start, which would leave 100.
    EXPECT_EQ(saves.save("saveData.xml", "0123456789", 10), PersistentMgr::kOk);
    uint8_t* data = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(saves.load("saveData.xml", &data, &size), PersistentMgr::kOk);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(std::memcmp(data, "0123456789", 10), 0);
    // load() hands over an array that the caller has to delete[].
    delete[] data;
    EXPECT_EQ(fs::file_size(m_dir + "/docs/saveData.xml"), 10u);
    EXPECT_FALSE(fs::exists(m_dir + "/docs/saveData.xml.tmp"));
    data = nullptr;
    // When nothing is found the caller's size is left as it was, unlike readWhole, which sets it
    // to 0.
    size = 99;
    EXPECT_EQ(saves.load("neverSaved.xml", &data, &size), PersistentMgr::kNotFound);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 99u);
}

TEST_F(Files, FailedSaveKeepsTheOldBlob) {
    IPPersistentMgr saves;
    ASSERT_EQ(saves.save("keep.bin", "old", 3), PersistentMgr::kOk);
    // A documents folder that cannot be written (a directory in the temporary file's place).
    fs::create_directories(m_dir + "/docs/keep.bin.tmp/x");
    testing::internal::CaptureStdout();
    // The temporary file is created before the old blob is touched, so failing at that step costs
    // nothing.
    EXPECT_EQ(saves.save("keep.bin", "newer", 5), PersistentMgr::kFailed);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("cannot create"), std::string::npos);
    uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(saves.load("keep.bin", &data, &size), PersistentMgr::kOk);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "old");
    delete[] data;
    // The base class has no storage of its own, and its save fails.
    PersistentMgr base;
    EXPECT_EQ(base.save("x", "y", 1), PersistentMgr::kFailed);
}

// Something other than a regular file in the temporary file's place: the save fails at once,
// writes nothing through it, and the old blob stays.
TEST_F(Files, ASaveRefusesAFifoOrALinkInTheTemporaryFilesPlace) {
    struct Case {
        const char* name;
        bool fifo;
        bool reader;            // the FIFO has a reader, so that a write would not block
        const char* linkTarget; // below the test folder; null: no link
        bool targetExists;
    };
    const Case cases[] = {
        {"a FIFO without a reader", true, false, nullptr, false},
        {"a FIFO with a reader", true, true, nullptr, false},
        {"a link to a file", false, false, "outside.txt", true},
        {"a link to no file", false, false, "created.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from an ordinary save, which works only because the previous round
        // removed its obstacle.
        IPPersistentMgr saves;
        ASSERT_EQ(saves.save("keep.bin", "old", 3), PersistentMgr::kOk);
        const std::string temporary = m_dir + "/docs/keep.bin.tmp";
        const std::string target = c.linkTarget ? m_dir + "/" + c.linkTarget : "";
        int readerFd = -1;
        if (c.fifo) {
            ASSERT_EQ(::mkfifo(temporary.c_str(), 0600), 0);
            if (c.reader) {
                // Opened without blocking, because a plain read-only open of a FIFO waits for a
                // writer.
                readerFd = ::open(temporary.c_str(), O_RDONLY | O_NONBLOCK);
                ASSERT_GE(readerFd, 0);
            }
        } else {
            if (c.targetExists) write(target, "outside");
            // In the last case the target does not exist, so a save that followed the link would
            // create it.
            fs::create_symlink(target, temporary);
        }
        // In a child process that a stuck save cannot hold up: the alarm ends it instead.
        EXPECT_EXIT(
            {
                ::alarm(60);
                std::_Exit(saves.save("keep.bin", "newer", 5));
            },
            testing::ExitedWithCode(PersistentMgr::kFailed), "");
        if (readerFd >= 0) {
            char byte;
            // 0 means that no writer is left and -1 that nothing is waiting; a positive count
            // would mean the save wrote into the FIFO.
            EXPECT_LE(::read(readerFd, &byte, 1), 0); // nothing went into the FIFO
            ::close(readerFd);
        }
        if (c.linkTarget && c.targetExists) {
            std::ifstream in(target, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "outside");
        } else if (c.linkTarget) {
            EXPECT_FALSE(fs::exists(target));
        }
        // Were the link itself moved into the blob's place, later saves would go to its target.
        EXPECT_FALSE(fs::is_symlink(m_dir + "/docs/keep.bin"));
        uint8_t* data = nullptr;
        uint32_t size = 0;
        ASSERT_EQ(saves.load("keep.bin", &data, &size), PersistentMgr::kOk);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "old");
        delete[] data;
        // Removes the link and not what it points to, so the target is removed separately. A
        // target that was never created makes that second call a no-op.
        fs::remove(temporary);
        if (c.linkTarget) fs::remove(target);
    }
}

// A save whose process is killed once the temporary file is complete, before it replaces the blob.
class KilledBeforeReplace : public IPPersistentMgr {
protected:
    // Leaves at once with code 7, which the test looks for to know that the save got this far and
    // did not fail earlier. _Exit runs no destructors, so no cleanup removes the temporary file.
    bool replaceFile(const std::string&, const std::string&) override { std::_Exit(7); }
};

TEST_F(Files, ASaveKilledBeforeTheReplaceLeavesTheOldBlobWhole) {
    IPPersistentMgr saves;
    ASSERT_EQ(saves.save("saveData.xml", "old text", 8), PersistentMgr::kOk);
    // The block runs in a child process, so the exit does not end the test program, while the
    // files it wrote stay on disk for the checks below.
    EXPECT_EXIT(
        {
            KilledBeforeReplace killed;
            killed.save("saveData.xml", "a newer and longer text", 23);
        },
        testing::ExitedWithCode(7), "");
    EXPECT_TRUE(fs::exists(m_dir + "/docs/saveData.xml.tmp")); // the killed save's leftover
    uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(saves.load("saveData.xml", &data, &size), PersistentMgr::kOk);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "old text");
    delete[] data;
    // An ordinary file left over from a killed save must not stop the next one, unlike the FIFO
    // and the links above.
    ASSERT_EQ(saves.save("saveData.xml", "newer", 5), PersistentMgr::kOk);
    ASSERT_EQ(saves.load("saveData.xml", &data, &size), PersistentMgr::kOk);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "newer");
    delete[] data;
}

TEST_F(Files, ABlobThatExistsButCannotBeReadIsNotTakenForAMissingOne) {
    // A directory in the blob's place exists but cannot be read as a file. Answering kNotFound
    // would let a caller start afresh and write over data that is still there.
    fs::create_directories(m_dir + "/docs/saveData.xml");
    IPPersistentMgr saves;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(saves.load("saveData.xml", &data, &size), PersistentMgr::kFailed);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("saveData.xml"), std::string::npos);
    EXPECT_EQ(data, nullptr);
}

TEST(SerializeStream, VersionTagsAndValues) {
    // Same name, different number, so the mismatch at the end can come only from the version.
    static const NamedIndex kV5{5, "Kesto::Brim::Mesh"};
    static const NamedIndex kV4{4, "Kesto::Brim::Mesh"};
    // Smaller than the 21 bytes written below, so the buffer has to grow while the stream writes.
    MemFile out(16);
    out.open(File::kModeWrite);
    SerializeStream writer;
    writer.initWrite(&out);
    uint32_t u = 0xA1B2C3D4u;
    uint8_t b = 9;
    std::string empty;
    std::string text = "mesh";
    EXPECT_TRUE(writer.serializeVersion(kV5));
    EXPECT_TRUE(writer.serializeU32(u));
    EXPECT_TRUE(writer.serializeU8(b));
    EXPECT_TRUE(writer.serializeString(empty));
    EXPECT_TRUE(writer.serializeString(text));
    writer.close();
    // Version tag 4, 32-bit value 4, byte 1, empty string 4 for its length alone, and "mesh" 4 +
    // 4.
    EXPECT_EQ(out.getSize(), 4u + 4u + 1u + 4u + 8u);

    // A stream that is not reading has no end to measure and answers the largest 64-bit value.
    EXPECT_EQ(writer.bytesLeft(), ~0ull);
    SerializeStream reader;
    // Reading starts at the beginning of the file although the writer left off at its end, hence
    // all 21 bytes are left.
    reader.initRead(&out);
    EXPECT_TRUE(reader.isReading());
    EXPECT_EQ(reader.bytesLeft(), 21u);
    EXPECT_TRUE(reader.serializeVersion(kV5));
    EXPECT_EQ(reader.bytesLeft(), 17u);
    uint32_t u2 = 0;
    uint8_t b2 = 0;
    // Filled beforehand, so that reading the empty string has to clear it.
    std::string e2 = "x", t2;
    EXPECT_TRUE(reader.serializeU32(u2));
    EXPECT_TRUE(reader.serializeU8(b2));
    EXPECT_TRUE(reader.serializeString(e2));
    EXPECT_TRUE(reader.serializeString(t2));
    EXPECT_EQ(u2, u);
    EXPECT_EQ(b2, b);
    EXPECT_EQ(e2, "");
    EXPECT_EQ(t2, "mesh");
    EXPECT_EQ(reader.bytesLeft(), 0u);
    EXPECT_FALSE(reader.serializeU32(u2)); // past the end

    // A second stream on the same file starts over at the version tag, which was written as 5 and
    // so does not match 4.
    SerializeStream older;
    older.initRead(&out);
    EXPECT_FALSE(older.serializeVersion(kV4));
}
