// Archives: lookups through the registered databases, File loads from them, and the reflective
// forms of the database and of Path.
#include "engine/core/debug/DebugStats.h"
#include "engine/files/BigFileMgr.h"
#include "engine/files/File.h"
#include "engine/files/FileMgr.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/memory/Memory.h"
#include "engine/reflection/ReadLua.h"
#include "engine/reflection/WriteLua.h"
#include "support/FakeManagers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

// An archive in memory: the bytes of several files one after the other.
struct MemoryArchive {
    std::string bytes;
    std::unique_ptr<BigFileMgr::BigFileDatabase> database = std::make_unique<BigFileMgr::BigFileDatabase>();

    void add(const char* path, const std::string& content) {
        // The entry's offset is the length so far, so it must be added before the bytes are
        // appended: "TITLE" gets offset 0 and size 5, and the next file starts at 5.
        database->add(path, static_cast<uint32_t>(bytes.size()), content.size());
        bytes += content;
    }
    // Registers the archive: the File owns a copy of the bytes.
    void registerIt() {
        auto* file = new MemFile(static_cast<uint32_t>(bytes.size()));
        file->open(File::kModeWrite);
        file->write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        file->close();
        // The database is given away here, so add() must not be called on this archive afterwards.
        // A failed ASSERT leaves only this function, not the test that called it.
        ASSERT_TRUE(BigFileMgr::addArchive(std::move(database), file));
    }
};

// The bytes find answers for path (freed here), or "<none>".
std::string found(const char* path) {
    uint32_t size = 0;
    uint8_t* data = BigFileMgr::find(path, &size);
    if (!data) return "<none>";
    // Built from the reported size and not up to the first zero, so a wrong size shows in the
    // comparison.
    std::string text(reinterpret_cast<const char*>(data), size);
    EXPECT_EQ(data[size], 0) << "the bytes are followed by a zero";
    memFree(data, __FILE__, __LINE__);
    return text;
}

class Archives : public testing::Test {
protected:
    // The archives and the recorder are static state of BigFileMgr; without this reset they would
    // carry over into the next test.
    void TearDown() override {
        BigFileMgr::removeAll();
        BigFileMgr::setLoadRecorder(nullptr);
    }
};

TEST_F(Archives, NothingRegisteredMeansEveryLookupMisses) {
    // Starts nonzero so that the 0 expected below proves a miss writes the size.
    uint32_t size = 7;
    EXPECT_EQ(FileMgr::loadFromArchive("gfx/a.png", &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(BigFileMgr::find("gfx/a.png", &size), nullptr);
}

TEST_F(Archives, LookupsFoldThePathAndSkipThePlatformPrefixes) {
    MemoryArchive archive;
    archive.add("gfx/title.png", "TITLE");
    archive.add("Config/base.lua", "x = 1");
    archive.add("empty.txt", "");
    archive.registerIt();
    // Covers letter case, backslashes and the optional "/app0/" and "resources/" prefixes.
    // "/app1/" is no such prefix, and a path one letter short must miss, as must the empty path.
    const struct {
        const char* path;
        const char* content; // null: not found
    } cases[] = {
        {"gfx/title.png", "TITLE"},
        {"GFX\\Title.PNG", "TITLE"},
        {"/app0/resources/gfx/title.png", "TITLE"},
        {"/APP0/Resources/gfx/title.png", "TITLE"},
        {"/app0/gfx/title.png", "TITLE"},
        {"resources/config/BASE.lua", "x = 1"},
        {"empty.txt", ""},
        {"gfx/title.pn", nullptr},
        {"/app1/resources/gfx/title.png", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(found(c.path), c.content ? c.content : "<none>") << c.path;
    uint32_t size = 99;
    EXPECT_EQ(BigFileMgr::find("missing.txt", &size), nullptr);
    EXPECT_EQ(size, 0u);
    // The key is computed after the prefix is dropped and the case folded; a path that is nothing
    // but prefix has key 0.
    EXPECT_EQ(BigFileMgr::keyOf("/app0/resources/A/B.txt"), pathKey64("a/b.txt"));
    EXPECT_EQ(BigFileMgr::keyOf("/app0/resources/"), 0u);
}

// Both archives hold "a.txt", so registration order decides; "b.txt" shows that a miss in the
// first archive goes on to the second.
TEST_F(Archives, TheFirstRegisteredArchiveWins) {
    MemoryArchive first, second;
    first.add("a.txt", "first");
    second.add("a.txt", "second");
    second.add("b.txt", "only in the second");
    first.registerIt();
    second.registerIt();
    EXPECT_EQ(found("a.txt"), "first");
    EXPECT_EQ(found("b.txt"), "only in the second");
}

TEST_F(Archives, AnEntryOutsideItsArchiveIsRefused) {
    MemoryArchive archive;
    archive.add("ok.txt", "12345");
    // The archive is 5 bytes long. This entry starts inside it but would end at 3 + 10 = 13.
    archive.database->add("past-the-end.txt", 3, 10);
    archive.database->add("far-away.txt", 4000000000u, 1);
    // A size of 2^33 does not fit in 32 bits: cut down to them it would be 0 and pass for an empty
    // file, so the check has to use the full 64-bit value.
    archive.database->add("huge.txt", 0, uint64_t(1) << 33);
    archive.registerIt();
    uint32_t size = 0;
    for (const char* path : {"past-the-end.txt", "far-away.txt", "huge.txt"}) {
        EXPECT_EQ(BigFileMgr::find(path, &size), nullptr) << path;
        EXPECT_EQ(size, 0u);
    }
    // The bad entries must not spoil the archive for the entry that does fit.
    EXPECT_EQ(found("ok.txt"), "12345");
}

TEST_F(Archives, AFileLoadsFromTheArchiveAndTheLoadIsRecorded) {
    // Static because the recorder lambda captures nothing and could not reach a local variable;
    // cleared next since a static outlives a repeated run of the test.
    static std::vector<std::string> recorded;
    recorded.clear();
    // Makes the recorded times predictable: the clock does not advance during the load, so start
    // and end are both 1000000.
    KestoTest::FakeTimeMgr time;
    MemoryArchive archive;
    archive.add("gfx/logo.png", "LOGO");
    archive.registerIt();
    BigFileMgr::setLoadRecorder([](const char* path, uint32_t size, int64_t start, int64_t end) {
        recorded.push_back(std::string(path) + " " + std::to_string(size) + " " + std::to_string(start) + " " +
                           std::to_string(end));
    });
    File file("gfx/logo.png", true);
    file.load();
    ASSERT_TRUE(file.isLoaded());
    uint32_t size = 0;
    const uint8_t* data = file.getData(&size);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "LOGO");
    EXPECT_EQ(recorded, (std::vector<std::string>{"gfx/logo.png 4 1000000 1000000"}));
    file.unload(); // archive bytes go back to the engine heap
    EXPECT_FALSE(file.isLoaded());
}

TEST_F(Archives, WithoutARecorderOfItsOwnTheLoadGoesToTheDebugStatistics) {
    KestoTest::FakeTimeMgr time;
    MemoryArchive archive;
    // 2048 bytes, which the statistics report as 2048 / 1024 = 2.0 KiB.
    archive.add("gfx/logo.png", std::string(2048, 'x'));
    archive.registerIt();
    // The queue has to be installed before the load, or there would be nothing to pop.
    DebugStats::installStatsQueue(true);
    File file("gfx/logo.png", true);
    file.load();
    ASSERT_TRUE(file.isLoaded());
    QueuedStat stat;
    ASSERT_TRUE(DebugStats::popFileLoad(stat));
    EXPECT_EQ(stat.path, "gfx/logo.png");
    EXPECT_FLOAT_EQ(stat.sizeKiB, 2.0f);
    // One load queues exactly one record, so the second pop finds none.
    EXPECT_FALSE(DebugStats::popFileLoad(stat));
    DebugStats::installStatsQueue(false);
    file.unload();
}

TEST(BigFileDatabase, GrowsByTwoAndKeepsEveryEntry) {
    BigFileMgr::BigFileDatabase db;
    // Read before any entry is added, as the base for the growth check: 16 buckets double to 32,
    // 64 and 128 on the way to 100 entries.
    const size_t buckets = db.bucketCount();
    for (uint32_t i = 0; i < 100; ++i) db.add(("file" + std::to_string(i)).c_str(), i * 10, i);
    EXPECT_EQ(db.size(), 100u);
    EXPECT_EQ(db.bucketCount(), buckets * 8); // 16 -> 128: never more entries than buckets
    for (uint32_t i = 0; i < 100; ++i) {
        // Added as "file", looked up as "FILE": the key ignores letter case.
        const auto* e = db.find(pathKey64(("FILE" + std::to_string(i)).c_str()));
        ASSERT_NE(e, nullptr) << i;
        EXPECT_EQ(e->offset, i * 10);
        EXPECT_EQ(e->size, i);
    }
    // Entry 7 was stored with offset 70 and size 7; the count stays at 100 while the offset
    // becomes 1.
    db.add("file7", 1, 2); // a second entry of a key replaces the first
    EXPECT_EQ(db.size(), 100u);
    EXPECT_EQ(db.find(pathKey64("file7"))->offset, 1u);
}

TEST(BigFileDatabase, ItsListOfEntriesReadsBack) {
    BigFileMgr::BigFileDatabase out;
    out.add("gfx/a.png", 0, 5);
    out.add("Sounds/b.ogg", 5, 1000);
    WriteLua writer;
    // Reader and writer must use the same top-level name, "Archive", to meet in the text.
    reflectTop(writer, out, "Archive");

    ReadLua reader;
    ASSERT_TRUE(reader.loadBuffer(writer.getText().c_str(), 0)) << reader.errorText << writer.getText();
    BigFileMgr::BigFileDatabase in;
    reflectTop(reader, in, "Archive");
    EXPECT_EQ(in.size(), 2u);
    // The listed paths keep their order and capitals, although the lookup below succeeds in lower
    // case.
    EXPECT_EQ(in.paths(), (std::vector<std::string>{"gfx/a.png", "Sounds/b.ogg"}));
    const auto* b = in.find(pathKey64("sounds/b.ogg"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->offset, 5u);
    EXPECT_EQ(b->size, 1000u);
    // Classes are found by the hash of their registered name, so the strings here must match that
    // spelling letter for letter.
    const ClassesSet& set = ClassesSet::staticDefault();
    EXPECT_EQ(set.findClass(djb2Hash("Kesto::BigFileMgr::BigFileDatabase")), &BigFileMgr::BigFileDatabase::classDesc());
    EXPECT_EQ(set.findClass(djb2Hash("SerilializedEntry")), &SerilializedEntry::classDesc());
}

TEST(PathReflection, ReadingSetsTheNameOffsetFromTheText) {
    ReadLua reader;
    // Four backslashes in C++ are two in the Lua text, which Lua reads as one; reflection then
    // turns that one into a slash.
    ASSERT_TRUE(reader.loadBuffer("P = { path = 'gfx\\\\menus\\\\title.v2.png' }", 0)) << reader.errorText;
    Path path;
    reflectTop(reader, path, "P");
    EXPECT_EQ(path.getPath(), "gfx/menus/title.v2.png");
    EXPECT_EQ(path.getFileName(), "title.v2.png");
    // Only the part after the last dot counts, so "v2" stays in the name.
    EXPECT_EQ(path.getExtension(), "png");

    WriteLua writer;
    reflectTop(writer, path, "P");
    EXPECT_NE(writer.getText().find("path = \"gfx/menus/title.v2.png\""), std::string::npos) << writer.getText();

    const Reflective::ClassDesc* desc = ClassesSet::staticDefault().findClass(djb2Hash("Kesto::Path"));
    ASSERT_EQ(desc, &Path::classDesc());
    // An object made through its class description is also destroyed through it; a new Path has
    // empty text and name offset 0.
    Reflective* made = desc->create();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<Path*>(made)->getPath(), "");
    EXPECT_EQ(static_cast<Path*>(made)->getNameOffset(), 0u);
    desc->destroy(made);
}

} // namespace
