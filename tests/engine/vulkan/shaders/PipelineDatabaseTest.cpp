// The pipeline database: its file form, refused input, and a second run that creates the pipelines
// of the first while its programs are created.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "engine/files/FileMgr.h"
#include "engine/files/PersistentMgr.h"
#include "engine/graphics/GraphicsBackend.h"
#include "engine/vulkan/PipelineDatabase.h"
#include "engine/vulkan/VKBuffers.h"
#include "engine/vulkan/VKShaderProgram.h"
#include "tests/engine/vulkan/shaders/ShaderTestSupport.h"

using namespace Kesto;
using namespace KestoTest;

namespace {

// Little-endian byte builder.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& u8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Bytes& u32(uint32_t v) {
        // The lowest byte goes first whatever the machine's own order: 0x12345678 is added as 78
        // 56 34 12.
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Bytes& raw(std::initializer_list<uint8_t> v) {
        b.insert(b.end(), v);
        return *this;
    }
    Bytes& header(uint32_t groups) { return u32(PipelineFile::kMagic).u32(groups); }
    // A record without states, with the given elements and attachments.
    Bytes& record(std::vector<std::array<uint8_t, 4>> elements = {}, uint32_t attachments = 0) {
        // The four zeros say that no optional state follows. A set first byte brings six bytes of
        // blend state after it, which the hand-written records below rely on.
        raw({0, 0, 0, 0}).u32(uint32_t(elements.size()));
        for (const auto& e : elements) raw({e[0], e[1], e[2], e[3]});
        u32(attachments);
        for (uint32_t i = 0; i < attachments; ++i) u32(VK_FORMAT_R8G8B8A8_UNORM).u32(VK_IMAGE_LAYOUT_PRESENT_SRC_KHR);
        // The fixed tail is five bytes. Without elements and attachments a record is therefore 4 +
        // 4 + 4 + 5 = 17 bytes; an element adds 4 and an attachment 8.
        return u8(1).u32(0x12345678);
    }
};

PipelineGroups parse(const Bytes& bytes) {
    PipelineGroups groups;
    PipelineFile::parse(bytes.b.data(), bytes.b.size(), groups);
    return groups;
}

} // namespace

// A group without records is real data, not the same as no group: key 7 must survive reading and
// be written back with its count of zero.
TEST(PipelineFile, EmptyDatabasesAndGroups) {
    EXPECT_TRUE(parse(Bytes().header(0)).empty());
    EXPECT_EQ(PipelineFile::write({}), Bytes().header(0).b);
    const PipelineGroups groups = parse(Bytes().header(1).u32(7).u32(0));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_TRUE(groups.at(7).empty());
    EXPECT_EQ(PipelineFile::write(groups), Bytes().header(1).u32(7).u32(0).b);
}

TEST(PipelineFile, WriteReadWriteGivesTheSameBytes) {
    // Group 3 holds two records and group 9 none. The second record is spelled out by hand to
    // carry states: seven bytes of blend (flag, four factors, operation, a last byte), then five
    // bytes with the depth state and two zeros. The first 9 ends that record, the second 9 is the
    // next group's key.
    const Bytes file = Bytes()
                           .header(2)
                           .u32(3)
                           .u32(2)
                           .record({{0, kSemPosition, kElemF32, 3}, {12, kSemColor, kElemU8Norm, 4}}, 1)
                           .raw({1, kBlendSrcAlpha, kBlendInvSrcAlpha, kBlendOne, kBlendInvSrcAlpha, kBlendOpAdd, 0x0F})
                           .raw({1, 1, kCompareLess, 0, 0})
                           .u32(0)
                           .u32(0)
                           .u8(0)
                           .u32(9)
                           .u32(9)
                           .u32(0);
    const PipelineGroups groups = parse(file);
    ASSERT_EQ(groups.size(), 2u);
    ASSERT_EQ(groups.at(3).size(), 2u);
    EXPECT_EQ(groups.at(3)[0].elements.size(), 2u);
    EXPECT_TRUE(groups.at(3)[1].hasBlend);
    EXPECT_TRUE(groups.at(3)[1].hasDepth);
    EXPECT_EQ(PipelineFile::write(groups), file.b);
    // A key met twice keeps the later group.
    const PipelineGroups twice = parse(Bytes().header(2).u32(5).u32(1).record().u32(5).u32(0));
    EXPECT_TRUE(twice.at(5).empty());
}

TEST(PipelineFile, RefusedInputIsDropped) {
    // Two kinds of damage are told apart. When the bytes run out or a count promises more than
    // they hold, the group being read is dropped and the groups before it stay: in "a group cut
    // short" group 1 is complete, group 2 lacks its record count. When a record is whole but holds
    // a value out of range, that record alone is dropped: the 13-element one goes, the plain one
    // after it stays.
    struct Case {
        const char* what;
        Bytes bytes;
        size_t groups;  // groups kept
        size_t records; // records in group 1 when kept
    } cases[] = {
        {"shorter than the header", Bytes().raw({0x50, 0xCE, 0xD5}), 0, 0},
        {"wrong magic", Bytes().u32(0x00D5CE51).u32(0), 0, 0},
        {"no group count", Bytes().u32(PipelineFile::kMagic), 0, 0},
        {"a group cut short", Bytes().header(2).u32(1).u32(0).u32(2), 1, 0},
        {"a record cut short", Bytes().header(1).u32(1).u32(1).raw({0, 0, 0, 0}).u32(3).raw({0, 0, 7}), 0, 0},
        {"more records than bytes", Bytes().header(1).u32(1).u32(0x40000000).record(), 0, 0},
        {"more elements than bytes", Bytes().header(1).u32(1).u32(1).raw({0, 0, 0, 0}).u32(0xFFFFFFFF), 0, 0},
        {"13 elements", Bytes().header(1).u32(1).u32(2).record(std::vector<std::array<uint8_t, 4>>(13, {0, 0, kElemF32, 1})).record(), 1, 1},
        {"a blend factor outside the table",
         Bytes().header(1).u32(1).u32(2).raw({1, 11, 0, 0, 0, 0, 0xF, 0, 0, 0}).u32(0).u32(0).u8(0).u32(0).record(), 1, 1},
        {"a vertex type outside the table", Bytes().header(1).u32(1).u32(1).record({{0, 0, 12, 4}}), 1, 0},
        {"an attachment format outside the table",
         Bytes().header(1).u32(1).u32(1).raw({0, 0, 0, 0}).u32(0).u32(1).u32(0x7FFF).u32(2).u8(0).u32(0), 1, 0},
    };
    for (const Case& c : cases) {
        const PipelineGroups groups = parse(c.bytes);
        EXPECT_EQ(groups.size(), c.groups) << c.what;
        // The second condition matters when a group was expected but none came back: begin() of an
        // empty map must not be dereferenced, and the check above has already reported the
        // difference.
        if (c.groups && !groups.empty()) {
            EXPECT_EQ(groups.begin()->second.size(), c.records) << c.what;
        }
    }
}

// Both threads add states for program 1, kinds 0 to 3 from one and 0 to 4 from the other; program
// 2 gets kinds 0 to 2. That is 200 + 250 + 150 = 600 calls for 5 + 3 = 8 distinct records, so a
// lost or doubled entry shows in the sizes.
TEST(PipelineDatabase, RecordsFromTwoThreadsAreKeptOnceEach) {
    PipelineDatabase database("shaders/no_such_pipelineDB.bin");
    auto record = [&database](uint32_t program, uint8_t kinds) {
        for (int round = 0; round < 50; ++round)
            for (uint8_t kind = 0; kind < kinds; ++kind) {
                PipelineStateKey key;
                key.primitiveKind = kind;
                database.addPipelineState(program, key);
                database.getGroupCount();
            }
    };
    std::thread loading(record, 1u, uint8_t(4));
    record(1u, 5);
    record(2u, 3);
    loading.join();
    const PipelineGroups groups = database.getGroups();
    EXPECT_EQ(groups.at(1).size(), 5u);
    EXPECT_EQ(groups.at(2).size(), 3u);
}

namespace {

class PipelineDatabaseTest : public VulkanTest {
protected:
    void SetUp() override { start(); }
    // Kept apart from SetUp so that a test can stop the context and start a new one in its middle.
    // The resource root is needed because basicProgram names its shader files relative to it.
    void start() {
        startContext(nullptr, 2, 32, 32);
        useResourceRoot();
    }
    void stop() { vk->shutdown(); }
    void TearDown() override {
        VulkanTest::TearDown();
    }
    // One frame drawing with the program under the given blend states.
    void drawFrame(ShaderProgram* program, std::initializer_list<uint8_t> blendStates) {
        vk->beginFrame();
        GraphicContext* gc = vk->getCurrentContext();
        program->getParam(ShaderProgram::kParamModelViewProjection)->setMatrix(kIdentity);
        for (uint8_t blend : blendStates) {
            gc->setBlendStateId(blend);
            gc->setVertexSlice(quad(-1, -1, 1, 1));
            gc->draw(program, 0);
        }
        vk->endFrame();
    }
};

} // namespace

TEST_F(PipelineDatabaseTest, ASecondRunCreatesTheListedPipelinesWithItsPrograms) {
    BlendState alpha;
    alpha.srcColor = kBlendSrcAlpha;
    alpha.dstColor = kBlendInvSrcAlpha;
    const uint8_t alphaBlend = registerBlendState(alpha);
    const ShaderProgramDescription descriptions[3] = {basicProgram({}, {}), basicProgram({}, {"UNIFORM_COLOR"}),
                                                      basicProgram({"VERTEX_COLOR"}, {"VERTEX_COLOR"})};
    std::vector<uint8_t> saved;
    {
        // The name leads to no file, so the list starts empty. Programs are not handed the
        // database: they find the one that exists when they are created, so it has to be
        // constructed before them.
        PipelineDatabase database("shaders/no_such_pipelineDB.bin");
        EXPECT_EQ(database.getGroupCount(), 0u);
        ShaderProgram* programs[3];
        for (int i = 0; i < 3; ++i) programs[i] = createShaderProgram(descriptions[i]);
        // Three draws but two different blend states, so the repeated alphaBlend must not add a
        // third record.
        drawFrame(programs[1], {255, alphaBlend, alphaBlend});
        const PipelineGroups groups = database.getGroups();
        // Three groups although one program was drawn with: creating a program is enough to list
        // it, with no records until it draws.
        ASSERT_EQ(groups.size(), 3u);
        EXPECT_EQ(groups.at(programs[0]->getId()).size(), 0u);
        EXPECT_EQ(groups.at(programs[1]->getId()).size(), 2u);
        for (ShaderProgram* p : programs) destroyShaderProgram(p);
        saved = database.toBytes();
        stop();
    }
    start();
    PipelineDatabase database("shaders/no_such_pipelineDB.bin");
    // This has to come before the program is created, since the listed pipelines are made during
    // its creation.
    database.loadFromBytes(saved.data(), saved.size());
    auto* program = static_cast<VKShaderProgram*>(createShaderProgram(descriptions[1]));
    EXPECT_EQ(program->getCreatedPipelineCount(), 2u); // created with the program
    drawFrame(program, {255, alphaBlend});
    EXPECT_EQ(program->getCreatedPipelineCount(), 2u); // none while drawing
    // Equal bytes mean that drawing added nothing, and that the groups of the two programs not
    // created in this run were kept.
    EXPECT_EQ(database.toBytes(), saved);
    destroyShaderProgram(program);
}

// A crafted list whose records hold more distinct blend states than the table has places: the
// records that do not fit are dropped with a warning, the program goes on and keeps room for the
// game's own states.
TEST_F(PipelineDatabaseTest, ListWithMoreBlendStatesThanTheTableHoldsDropsTheOverflow) {
    const ShaderProgramDescription description = basicProgram({}, {"UNIFORM_COLOR"});
    PipelineDatabase database("shaders/no_such_pipelineDB.bin");
    {
        // The program id, from a program made before the list is read.
        ShaderProgram* probe = createShaderProgram(description);
        const uint32_t id = probe->getId();
        destroyShaderProgram(probe);
        Bytes file;
        file.header(1).u32(id).u32(40);
        for (uint32_t i = 0; i < 40; ++i) {
            // The second byte and the last one together count from 0 to 39, so no two records
            // share a blend state: i = 0 gives 0 and 0, i = 17 gives 1 and 1, i = 39 gives 2 and
            // 7.
            file.raw({1, uint8_t(i / 16), kBlendInvSrcAlpha, kBlendOne, kBlendZero, kBlendOpAdd, uint8_t(i % 16)});
            file.raw({0, 0, 0}).u32(0).u32(1).u32(VK_FORMAT_R8G8B8A8_UNORM).u32(VK_IMAGE_LAYOUT_PRESENT_SRC_KHR);
            file.u8(1).u32(i);
        }
        ASSERT_TRUE(database.loadFromBytes(file.b.data(), file.b.size()));
        // Reading the list drops none of them, so all 40 records are here; the surplus is dropped
        // when the program is created.
        ASSERT_EQ(database.getGroups().at(id).size(), 40u);
    }
    testing::internal::CaptureStdout();
    auto* program = static_cast<VKShaderProgram*>(createShaderProgram(description));
    const std::string out = testing::internal::GetCapturedStdout();
    // Counted in the database, not in the program: a dropped record leaves the list too, so both
    // counts must agree below.
    const size_t kept = database.getGroups().at(program->getId()).size();
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, 40u);
    EXPECT_EQ(program->getCreatedPipelineCount(), kept);
    EXPECT_NE(out.find("needs more blend state records than the table can hold; dropped"), std::string::npos) << out;
    // A quarter of the table is still there for the game's own states.
    for (uint8_t mask = 0; mask < kBlendStateCapacity / 4; ++mask) {
        BlendState own;
        own.srcColor = kBlendDstAlpha;
        own.writeMask = mask;
        EXPECT_NE(registerBlendState(own), kNoRenderState);
    }
    destroyShaderProgram(program);
}

namespace {

// A documents folder of its own for the saved list, and a resource root of its own whose shipped list
// names one group (program 0x5151). The game's resource tree ships none: its list is the one a run
// saves in the documents folder.
class PipelineListFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of both paths, so tests of this fixture do not share folders.
        // Leftovers of an earlier run are removed below, or an old saved list could be read.
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        m_documents = std::filesystem::temp_directory_path() / ("gulper_pipelines_" + name);
        m_resources = std::filesystem::temp_directory_path() / ("gulper_pipelines_res_" + name);
        std::filesystem::remove_all(m_documents);
        std::filesystem::remove_all(m_resources);
        std::filesystem::create_directories(m_documents);
        std::filesystem::create_directories(m_resources / "shaders");
        Bytes shipped;
        shipped.header(1).u32(0x5151).u32(1).record();
        // The temporary stream closes at the end of the statement, so the list is complete before
        // a test reads it: 8 bytes of header, 8 of key and count, 17 of record, 33 in all.
        std::ofstream(m_resources / PipelineDatabase::kShippedPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(shipped.b.data()), std::streamsize(shipped.b.size()));
        // The documents path is shared by the whole process; it is copied here, before it is
        // changed, and put back in TearDown.
        m_savedDocuments = FileMgr::getDocumentsPath();
        FileMgr::setDocumentsPath(m_documents.c_str());
        ReflectionFiles::setRoot(m_resources.string() + "/");
    }
    void TearDown() override {
        FileMgr::setDocumentsPath(m_savedDocuments.c_str());
        useResourceRoot();
        std::filesystem::remove_all(m_documents);
        std::filesystem::remove_all(m_resources);
    }
    std::vector<uint8_t> savedBytes() const {
        std::ifstream in(m_documents / PipelineDatabase::kSavedName, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    IPPersistentMgr m_persistence;
    std::filesystem::path m_documents, m_resources;
    std::string m_savedDocuments;
};

} // namespace

TEST_F(PipelineListFiles, TheNextRunReadsTheSavedListElseTheShippedOne) {
    {
        // No saved list yet: the shipped one is read.
        PipelineDatabase database(PipelineDatabase::kSavedName, PipelineDatabase::kShippedPath);
        EXPECT_EQ(database.getGroups().count(0x5151u), 1u);
        EXPECT_EQ(database.loadSavedOrShipped(PipelineDatabase::kSavedName, PipelineDatabase::kShippedPath),
                  PipelineDatabase::Source::kShipped);
    }
    {
        // Without names nothing is read, so the list saved below holds group 0xABCD alone.
        PipelineDatabase database(nullptr, nullptr);
        Bytes file;
        file.header(1).u32(0xABCD).u32(1).record();
        ASSERT_TRUE(database.loadFromBytes(file.b.data(), file.b.size()));
        ASSERT_TRUE(PipelineDatabase::save(&database, PipelineDatabase::kSavedName));
        EXPECT_EQ(savedBytes(), database.toBytes());
        // Saving goes through a second file with this name, which must be gone once the save has
        // succeeded.
        EXPECT_FALSE(std::filesystem::exists(m_documents / "pipelineDB.bin.tmp"));
    }
    PipelineDatabase next(PipelineDatabase::kSavedName, PipelineDatabase::kShippedPath);
    const PipelineGroups groups = next.getGroups();
    // One group, not two: the saved list replaces the shipped one and is not joined with its group
    // 0x5151.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups.begin()->first, 0xABCDu);
    // A saved file that is no list gives way to the shipped one.
    std::ofstream(m_documents / PipelineDatabase::kSavedName, std::ios::binary) << "not a list";
    PipelineDatabase afterDamage(nullptr, nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(afterDamage.loadSavedOrShipped(PipelineDatabase::kSavedName, PipelineDatabase::kShippedPath),
              PipelineDatabase::Source::kShipped);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("is not a pipeline list"), std::string::npos);
}

TEST_F(PipelineListFiles, WithNeitherListTheFirstRunStartsEmpty) {
    std::filesystem::remove(m_resources / PipelineDatabase::kShippedPath);
    PipelineDatabase database(PipelineDatabase::kSavedName, PipelineDatabase::kShippedPath);
    EXPECT_EQ(database.getGroupCount(), 0u);
    EXPECT_EQ(database.loadSavedOrShipped(PipelineDatabase::kSavedName, PipelineDatabase::kShippedPath),
              PipelineDatabase::Source::kNone);
}

TEST_F(PipelineListFiles, AFailedSaveIsReportedAndLeavesThePreviousListWhole) {
    PipelineDatabase database(nullptr, nullptr);
    Bytes first;
    first.header(1).u32(7).u32(0);
    database.loadFromBytes(first.b.data(), first.b.size());
    ASSERT_TRUE(PipelineDatabase::save(&database, PipelineDatabase::kSavedName));
    const std::vector<uint8_t> before = savedBytes();
    // The temporary file cannot be made (a folder stands in its place).
    std::filesystem::create_directories(m_documents / "pipelineDB.bin.tmp");
    Bytes second;
    second.header(1).u32(8).u32(1).record();
    database.loadFromBytes(second.b.data(), second.b.size());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(PipelineDatabase::save(&database, PipelineDatabase::kSavedName));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("could not save \"pipelineDB.bin\""), std::string::npos);
    EXPECT_EQ(savedBytes(), before);
    // A folder that is not there is a failure too, not a silent success.
    FileMgr::setDocumentsPath((m_documents / "missing").c_str());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(PipelineDatabase::save(&database, PipelineDatabase::kSavedName));
    // The text is not checked, but the capture has to be ended: GoogleTest allows one stdout
    // capture at a time.
    testing::internal::GetCapturedStdout();
}
