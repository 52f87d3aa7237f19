// Folder scans, template and layer loading, their faults, the pickers and the teardown.

#include "TemplateTestTypes.h"

#include "engine/files/FileMgr.h"
#include "engine/core/hash/HashedName.h"
#include "engine/ecs/EntityJson.h"
#include "engine/ecs/EntityMgr.h"
#include "platform/IPFileMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>

using namespace TemplateTest;

namespace {

// Lists directories in name order and follows symbolic links, as a file system without entry
// types would make the platform file manager do.
class SortedLinkFollowingFileMgr : public IPFileMgr {
public:
    // Stands behind the opaque iterator that callers hold: openDirectory allocates one, nextEntry
    // moves next through it and closeDirectory deletes it. The entries do not change once
    // openDirectory has returned, so a name pointer given out by nextEntry stays valid until the
    // iterator is closed.
    struct Listing {
        std::vector<std::pair<std::string, bool>> entries; // name, is a directory
        size_t next = 0;
    };
    DirectoryIterator* openDirectory(const char* path) override {
        const std::string resolved = IPFileMgr::resolve(path ? path : "", true);
        std::error_code error;
        // A null result means that the path did not resolve or is not a folder; nothing has been
        // allocated by then. The overload with an error code reports a failed lookup as false
        // instead of throwing.
        if (resolved.empty() || !std::filesystem::is_directory(resolved, error)) return nullptr;
        auto* listing = new Listing();
        // is_directory looks through a symbolic link at its target, so a link to a folder is
        // listed as a folder and a scan will try to enter it. If the folder cannot be opened, the
        // iterator equals the end iterator and the listing stays empty.
        for (const auto& entry : std::filesystem::directory_iterator(resolved, error)) {
            listing->entries.emplace_back(entry.path().filename().string(), entry.is_directory(error));
        }
        // The standard library leaves the order of directory entries unspecified. Sorting puts
        // a_first before b_second on every machine, which the test for the first file of each name
        // depends on.
        std::sort(listing->entries.begin(), listing->entries.end());
        // Counts successful opens only. The link loop test puts a bound on it to show that the
        // walk ends.
        ++opened;
        return reinterpret_cast<DirectoryIterator*>(listing);
    }
    const char* nextEntry(DirectoryIterator* iterator, uint32_t flags) override {
        auto* listing = reinterpret_cast<Listing*>(iterator);
        while (listing && listing->next < listing->entries.size()) {
            // next advances before the flags are tested, so an entry of a kind the caller did not
            // ask for is stepped over and not offered again. Whatever is not a directory counts as
            // a file.
            const auto& [name, directory] = listing->entries[listing->next++];
            if ((directory && (flags & kListDirectories)) || (!directory && (flags & kListFiles))) return name.c_str();
        }
        return nullptr;
    }
    void closeDirectory(DirectoryIterator* iterator) override { delete reinterpret_cast<Listing*>(iterator); }
    int opened = 0;
};

class Libraries : public ::testing::Test {
protected:
    // The root is reached through FileMgr without an object and outlives a test, so it is saved
    // before it is changed. TearDown puts it back, also after tests that point it at a folder of
    // their own. The probe log is shared between tests in the same way and has to start empty.
    void SetUp() override {
        savedRoot = FileMgr::getRoot();
        FileMgr::setRoot(dataRoot().c_str());
        probeLog().clear();
    }
    void TearDown() override { FileMgr::setRoot(savedRoot.c_str()); }

    std::vector<std::string> names(const EntityDataManager<EntityGD>& library) {
        std::vector<std::string> out;
        for (const auto& r : library.getRecords()) out.push_back(r.name + "=" + r.path);
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string savedRoot;
    // Built with the fixture, before SetUp, and destroyed after the locals of the test body, so it
    // outlives the worlds that the tests create.
    IPFileMgr files;
};

// Returns a reference, so the fallback text has to be static. A path that was found belongs to its
// record and lasts no longer than that; a caller that wants to keep it takes a copy, as the door
// check below does.
const std::string& recordPath(EntityDataManager<EntityGD>& library, const char* name) {
    static const std::string none = "(none)";
    auto* r = library.findRecord(djb2Hash(name));
    return r ? r->path : none;
}

// --- Folder scan --------------------------------------------------------------------------------

TEST_F(Libraries, ScanTakesTheFirstFileOfEachNameWithItsSubFolderPath) {
    // This object is passed to nothing: the test relies on its construction alone to make it the
    // file manager that the scan uses. It is declared before the world so that it is destroyed
    // after it.
    SortedLinkFollowingFileMgr sorted;
    TemplateWorld world;
    // The string is both the name of the child and the folder under the root, as the file key
    // checked further down begins with it. The scan itself happens in initialize.
    auto* gds = world.getOrCreateChild<EntityDataManager<EntityGD>>(std::string("scan"), &world.getEntityMgr());
    gds->initialize();
    std::vector<std::string> got;
    for (const auto& r : gds->getRecords()) got.push_back(r.name + "=" + r.path);
    std::sort(got.begin(), got.end());
    // Top.GD (letter case), top.old.gd (dot in the base name), .hidden.gd, readme.md and x.ld are
    // not templates; b_second/door.gd comes after a_first/door.gd.
    EXPECT_EQ(got, (std::vector<std::string>{"deep=/b_second/inner/deep.gd", "door=/a_first/door.gd", "top=/top.gd"}));
    // Records are kept in order of their name's hash, not of the name or the path. That is why the
    // lists of names in these tests are sorted before they are compared.
    EXPECT_TRUE(std::is_sorted(gds->getRecords().begin(), gds->getRecords().end(),
                               [](const auto& a, const auto& b) { return a.hash < b.hash; }));
    // Scanning also registers the base name, so the hash can be turned back into text for messages
    // and for written files.
    EXPECT_STREQ(lookupHashedName(djb2Hash("deep")), "deep");
    // The key is the folder followed by the record's path, whose leading slash serves as the
    // separator: "scan" and "/b_second/inner/deep.gd".
    EXPECT_EQ(gds->getFileKey(*gds->findRecord(djb2Hash("deep"))), "scan/b_second/inner/deep.gd");

    // The same child name is used again with another type and has to give a separate library, one
    // that picks up x.ld where the template library skipped it.
    auto* lds = world.getOrCreateChild<EntityDataManager<EntityLD>>(std::string("scan"), &world.getEntityMgr());
    lds->initialize();
    ASSERT_EQ(lds->getRecords().size(), 1u);
    EXPECT_EQ(lds->getRecords()[0].path, "/a_first/x.ld");
}

// Here the order of entries is whatever the platform returns, so either door file may win. The
// test fixes only that one record exists for the name and that its path is one of the two.
TEST_F(Libraries, ScanWithThePlatformFileManagerKeepsOneDoorAndEverySubFolder) {
    TemplateWorld world;
    world.libraries("good");
    ASSERT_EQ(world.gds->getRecords().size(), 4u);
    EXPECT_EQ(recordPath(*world.gds, "hero"), "/hero.gd");
    EXPECT_EQ(recordPath(*world.gds, "crate"), "/crate.gd");
    EXPECT_EQ(recordPath(*world.gds, "lamp"), "/a_first/deep/er/lamp.gd");
    const std::string door = recordPath(*world.gds, "door");
    EXPECT_TRUE(door == "/a_first/door.gd" || door == "/b_second/door.gd") << door;
    std::vector<std::string> layers;
    for (const auto& r : world.lds->getRecords()) layers.push_back(r.name + "=" + r.path);
    std::sort(layers.begin(), layers.end());
    EXPECT_EQ(layers, (std::vector<std::string>{"base=/layers/base.ld", "bom=/layers/bom.ld",
                                                "child=/layers/parts/child.ld",
                                                "grandchild=/layers/parts/grandchild.ld"}));
}

TEST_F(Libraries, MissingFolderLeavesNoRecords) {
    TemplateWorld world;
    world.libraries("no_such_folder");
    EXPECT_TRUE(world.gds->getRecords().empty());
    EXPECT_TRUE(world.lds->getRecords().empty());
    // Loading an empty library succeeds, since no record has failed. A missing folder therefore
    // shows up as an empty record list and not as a load error.
    EXPECT_TRUE(world.gds->loadAll());
}

TEST_F(Libraries, ScanDoesNotFollowSymbolicLinkLoops) {
    const std::string folder = freshFolder("links");
    std::filesystem::create_directories(folder + "sub");
    std::ofstream(folder + "one.gd") << "GD = { components = {} }\n";
    std::ofstream(folder + "sub/two.gd") << "GD = { components = {} }\n";
    // The targets are relative to the folder that holds the link: "loop" leads back to the test
    // folder itself, and "sub/up" leads from sub to the same place. A walk that trusted the names
    // alone would find ever longer paths to the same two files.
    std::filesystem::create_directory_symlink(".", folder + "loop");
    std::filesystem::create_directory_symlink("..", folder + "sub/up");
    FileMgr::setRoot(folder.c_str());
    {
        // The platform file manager does not list links.
        TemplateWorld world;
        // An empty folder name scans the root itself, which is why the root was moved to the test
        // folder first.
        world.libraries("");
        EXPECT_EQ(world.gds->getRecords().size(), 2u);
    }
    {
        SortedLinkFollowingFileMgr following;
        TemplateWorld world;
        // The capture has to begin before libraries is called, because the scan and its messages
        // happen inside that call.
        testing::internal::CaptureStdout();
        world.libraries("");
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(world.gds->getRecords().size(), 2u);
        EXPECT_EQ(recordPath(*world.gds, "two"), "/sub/two.gd");
        EXPECT_NE(out.find("already walked"), std::string::npos) << out;
        // Two real folders and two links, walked once for templates and once for layers, make
        // about eight opens. Twenty leaves room for that, while a walk that kept following the
        // links would pass it quickly.
        EXPECT_LT(following.opened, 20);
    }
    // The links go with the folder, so that nothing else walks into them.
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

// --- Loading ------------------------------------------------------------------------------------

TEST_F(Libraries, EveryTemplateAndLayerOfTheFixtureTreeLoads) {
    TemplateWorld world;
    world.libraries("good");
    // Templates are loaded before layers because layers name them: the prototypes checked below
    // take their gd, crate, from the template library.
    EXPECT_TRUE(world.gds->loadAll());
    for (const auto& r : world.gds->getRecords()) EXPECT_NE(r.loaded, nullptr) << r.name;
    EXPECT_TRUE(world.lds->loadAll());
    for (const auto& r : world.lds->getRecords()) EXPECT_NE(r.loaded, nullptr) << r.name;

    EntityGD* hero = world.gds->findLoaded(djb2Hash("hero"));
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->m_name, "hero");
    EXPECT_EQ(hero->m_tags, uint64_t(1) << kPlayer); // "NoSuchTag" gives no bit
    // The size is asserted first because the casts below index the list and trust its order,
    // health first and movement second. A static_cast does not check the type.
    ASSERT_EQ(hero->m_definitions.size(), 2u);
    EXPECT_EQ(static_cast<HealthCptGD*>(hero->m_definitions[0])->hp, 30);
    EXPECT_FLOAT_EQ(static_cast<MoveCptGD*>(hero->m_definitions[1])->speed, 2.5f);
    // The lookup by component type has to return the very object in the template's list, not a
    // copy. A type the template does not define gives null.
    EXPECT_EQ(hero->findComponentGD(Component<MoveCpt>::GetTypeId()), hero->m_definitions[1]);
    EXPECT_EQ(hero->findComponentGD(Component<MarkCpt>::GetTypeId()), nullptr);
    EXPECT_EQ(world.gds->findLoaded(djb2Hash("crate"))->m_tags, uint64_t(1) << kSolid); // "solid": case ignored
    EXPECT_FLOAT_EQ(static_cast<MoveCptGD*>(world.gds->findLoaded(djb2Hash("lamp"))->m_definitions[0])->speed, 1.0f);
    const int doorHp = static_cast<HealthCptGD*>(world.gds->findLoaded(djb2Hash("door"))->m_definitions[0])->hp;
    // The two door files differ in hp, 1 in a_first and 2 in b_second. Comparing the value with
    // the recorded path shows that the loaded content comes from the file that the record names,
    // whichever one the scan met first.
    EXPECT_EQ(doorHp, recordPath(*world.gds, "door") == "/a_first/door.gd" ? 1 : 2);
    // onLoaded reached the definitions with their template's hash.
    EXPECT_NE(std::find(probeLog().begin(), probeLog().end(), "loaded:crate"), probeLog().end());

    // The layer file with a byte-order mark.
    EntityLD* bom = world.lds->findLoaded(djb2Hash("bom"));
    ASSERT_NE(bom, nullptr);
    const Entity& p = *bom->m_prototype;
    EXPECT_TRUE(p.isOutOfContext());
    // The tag word is a bit mask: 24 is 8 + 16, bit 3 for "Solid" from the base layer and bit 4
    // for "Enemy" from this file. HealthCpt and MarkCpt are inherited from base, and MoveCpt is
    // added here.
    EXPECT_EQ(describe(p),
              "tags=24 gd=crate lds=[base,] HealthCpt{hp=5,armor=1.5} MoveCpt{speed=4,mode=walk} "
              "MarkCpt ProbeCpt");
    // Relative tags: the child drops "Solid" and adds "Player" and the unnamed bit 5.
    const Entity& child = *world.lds->findLoaded(djb2Hash("child"))->m_prototype;
    // The mask clears bits 0 and 1 so that only the other tags are compared.
    EXPECT_EQ(child.getTags() & ~uint64_t(3), (uint64_t(1) << kPlayer) | (uint64_t(1) << kUnnamed));
    const Entity& grandchild = *world.lds->findLoaded(djb2Hash("grandchild"))->m_prototype;
    // 36 is 4 + 32, bits 2 and 5. The grandchild thus inherits the child's result, including the
    // dropped "Solid", while its own layer list names only its direct parent.
    EXPECT_EQ(describe(grandchild), "tags=36 gd=crate lds=[child,] HealthCpt{hp=9,armor=3} MarkCpt ProbeCpt");

    // Loading again changes nothing.
    EXPECT_TRUE(world.lds->load(djb2Hash("bom")));
    // The pointer is compared, not just the content: a repeated load must keep the existing layer,
    // since others may hold a pointer to it. A hash without a record makes load return false.
    EXPECT_EQ(world.lds->findLoaded(djb2Hash("bom")), bom);
    EXPECT_FALSE(world.lds->load(djb2Hash("nothing")));
    EXPECT_FALSE(world.gds->load(djb2Hash("nothing")));
}

TEST_F(Libraries, LayerDocumentsAreRelativeToTheParentAndInFull) {
    TemplateWorld world;
    world.libraries("good");
    ASSERT_TRUE(world.gds->loadAll());
    ASSERT_TRUE(world.lds->loadAll());
    EntityLD* base = world.lds->findLoaded(djb2Hash("base"));
    EntityLD* bom = world.lds->findLoaded(djb2Hash("bom"));
    std::string text;
    // The text is replaced on each call, not appended to, so the same string can serve both
    // comparisons. The full document gives tags as bit numbers, here 3, while the file document
    // below gives them as names.
    JReflect::writeValueToString(text, base->m_fullDoc, false);
    EXPECT_EQ(text,
              "{\"Tags\":[3],\"GD\":\"crate\",\"Components\":{\"HealthCpt\":{\"hp\":5,\"armor\":1.5},"
              "\"MarkCpt\":{},\"ProbeCpt\":{}}}");
    // "Solid", the crate template and the health values come from base and are therefore absent.
    // Only the added tag and the added component remain.
    JReflect::writeValueToString(text, bom->m_fileDoc, false);
    // Relative to the parent's file document: what equals the parent is left out.
    EXPECT_EQ(text, "{\"LDs\":[\"base\"],\"Tags\":[\"Enemy\"],\"Components\":{\"MoveCpt\":{\"speed\":4.0,\"mode\":\"walk\"}}}");
}

// --- Faults -------------------------------------------------------------------------------------

TEST_F(Libraries, FailedTemplatesAreSkippedReportedAndTheRestLoads) {
    TemplateWorld world;
    world.libraries("bad");
    testing::internal::CaptureStdout();
    // A single failure makes the whole call return false, but it does not stop the loop: "fine" is
    // still loaded, and the failed templates stay without a loaded object.
    EXPECT_FALSE(world.gds->loadAll());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(world.gds->findLoaded(djb2Hash("fine")), nullptr);
    EXPECT_EQ(world.gds->findLoaded(djb2Hash("lua_error")), nullptr);
    EXPECT_EQ(world.gds->findLoaded(djb2Hash("runtime_error")), nullptr);
    EXPECT_EQ(world.gds->findLoaded(djb2Hash("no_gd")), nullptr);
    EXPECT_NE(out.find("lua_error.gd"), std::string::npos) << out;
    EXPECT_NE(out.find("this template fails while it runs"), std::string::npos) << out;
    EXPECT_NE(out.find("bad/no_gd.gd defines no table \"GD\""), std::string::npos) << out;
    // The definitions without a usable "__type__" are left out; the template says it failed.
    EntityGD* badType = world.gds->findLoaded(djb2Hash("bad_type"));
    ASSERT_NE(badType, nullptr);
    // Of three definitions only the usable one is kept, so this template is present and yet counts
    // as failed. Its later load call also returns false, which means that a false result does not
    // imply that findLoaded gives null.
    ASSERT_EQ(badType->m_definitions.size(), 1u);
    EXPECT_EQ(static_cast<HealthCptGD*>(badType->m_definitions[0])->hp, 4);
    EXPECT_NE(out.find("NoSuchCptGD"), std::string::npos) << out;
    EXPECT_NE(out.find("__type__"), std::string::npos) << out;
    EXPECT_NE(out.find("bad/bad_type.gd): 2 definition(s) skipped"), std::string::npos) << out;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(world.gds->load(djb2Hash("bad_type")));
    EXPECT_FALSE(world.gds->load(djb2Hash("lua_error")));
    EXPECT_TRUE(world.gds->load(djb2Hash("fine")));
    // The text is not needed, but the call is what ends the capture. Google Test allows one stdout
    // capture at a time, and an open one would break the next CaptureStdout.
    testing::internal::GetCapturedStdout();
}

TEST_F(Libraries, LayerThatDoesNotParseFailsWithItsFileName) {
    TemplateWorld world;
    world.libraries("bad");
    for (const char* name : {"broken", "empty", "not_object"}) {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(world.lds->load(djb2Hash(name))) << name;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(std::string("bad/") + name + ".ld"), std::string::npos) << out;
        EXPECT_EQ(world.lds->findLoaded(djb2Hash(name)), nullptr);
    }
    // The refusals above must leave the library usable for the remaining layers.
    EXPECT_TRUE(world.lds->load(djb2Hash("fine")));
}

// Bytes after the value and a partial byte-order mark are refused, by the JSON reader and by the
// layer loader alike, with the file's name and the byte offset; a full mark and trailing white
// space are not.
TEST_F(Libraries, LayerAndJsonReaderRefuseTrailingBytesAndPartialMarks) {
    struct Case {
        const char* name;
        std::string text;
        bool accepted;
        size_t offset; // of the refusal
    };
    // This text is 19 bytes long, so the first byte after the value has offset 19. With one white
    // space character in between, the offending byte is at 20. In the doubled mark the first three
    // bytes are accepted and the second mark is refused at 3.
    const std::string object = "{\"Tags\": [\"Solid\"]}";
    const Case cases[] = {
        {"plain", object, true, 0},
        {"full_mark", "\xEF\xBB\xBF" + object, true, 0},
        {"trailing_space", object + " \t\r\n\n", true, 0},
        {"mark_and_space", "\xEF\xBB\xBF" + object + "\n", true, 0},
        {"nul_after", object + std::string("\0", 1), false, 19},
        {"nul_then_junk", object + std::string("\0junk", 5), false, 19},
        {"space_nul", object + std::string("\n\0", 2), false, 20},
        {"junk_after", object + " x", false, 20},
        {"second_value", object + "{}", false, 19},
        {"mark_one_byte", "\xEF" + object, false, 0},
        {"mark_two_bytes", "\xEF\xBB" + object, false, 0},
        {"mark_wrong_third", "\xEF\xBB\xBE" + object, false, 0},
        {"mark_tail_only", "\xBB\xBF" + object, false, 0},
        {"mark_twice", "\xEF\xBB\xBF\xEF\xBB\xBF" + object, false, 3},
    };
    const std::string folder = freshFolder("json_ends");
    // Binary mode keeps the line endings and zero bytes exactly as given. Each temporary stream
    // closes at the end of its statement, so the files are complete before the library scans the
    // folder.
    for (const Case& c : cases) std::ofstream(folder + c.name + ".ld", std::ios::binary) << c.text;
    FileMgr::setRoot(folder.c_str());
    TemplateWorld world;
    world.libraries("");
    for (const Case& c : cases) {
        // The size is passed explicitly because some of the texts contain a zero byte; a length
        // taken from the terminator would hide what follows it and the case would wrongly pass.
        JReader reader(c.text.data(), c.text.size());
        EXPECT_EQ(reader.parsed(), c.accepted) << c.name;
        testing::internal::CaptureStdout();
        EXPECT_EQ(world.lds->load(djb2Hash(c.name)), c.accepted) << c.name;
        const std::string out = testing::internal::GetCapturedStdout();
        if (c.accepted) {
            EXPECT_EQ(reader.errorText(), nullptr) << c.name;
            EXPECT_TRUE(reader.getDocument().IsObject()) << c.name;
            // Accepted cases end here, because the checks below are about the error text, its
            // offset and the message, which only a refusal has.
            continue;
        }
        ASSERT_NE(reader.errorText(), nullptr) << c.name;
        EXPECT_EQ(reader.errorOffset(), c.offset) << c.name;
        EXPECT_EQ(reader.getCurrent(), nullptr) << c.name;
        const std::string where = std::string(c.name) + ".ld does not parse: " + reader.errorText() + " at byte " +
                                  std::to_string(c.offset);
        EXPECT_NE(out.find(where), std::string::npos) << out;
        EXPECT_EQ(world.lds->findLoaded(djb2Hash(c.name)), nullptr) << c.name;
    }
}

TEST_F(Libraries, CyclesOfLayersAreRefused) {
    TemplateWorld world;
    world.libraries("bad");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(world.lds->load(djb2Hash("cycle_a")));
    std::string out = testing::internal::GetCapturedStdout();
    // The message lists the chain from the requested layer to the point where it meets itself
    // again, so the starting layer appears at both ends.
    EXPECT_NE(out.find("cycle of layers cycle_a.ld -> cycle_b.ld -> cycle_a.ld"), std::string::npos) << out;
    EXPECT_EQ(world.lds->findLoaded(djb2Hash("cycle_a")), nullptr);
    EXPECT_EQ(world.lds->findLoaded(djb2Hash("cycle_b")), nullptr);
    testing::internal::CaptureStdout();
    // The same cycle is entered from its other member. It has to be refused again, which shows
    // that the first failure left neither layer half loaded.
    EXPECT_FALSE(world.lds->load(djb2Hash("cycle_b")));
    EXPECT_FALSE(world.lds->load(djb2Hash("self")));
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("cycle of layers self.ld -> self.ld"), std::string::npos) << out;
    // No heap entity is left behind by the refused layers.
    world.lds->unloadAll();
}

TEST_F(Libraries, MembersOfTheWrongTypeAreIgnoredWithAMessage) {
    TemplateWorld world;
    world.libraries("bad");
    testing::internal::CaptureStdout();
    // A member of the wrong type does not fail the load: it is reported and ignored, and the rest
    // of the layer is used. Both layers are loaded within one capture, so the messages below may
    // come from either.
    EXPECT_TRUE(world.lds->load(djb2Hash("wrong_types")));
    EXPECT_TRUE(world.lds->load(djb2Hash("on_fine")));
    const std::string out = testing::internal::GetCapturedStdout();
    for (const char* what : {"\"LDs\" is not an array", "\"Tags\" is not an array", "\"RemovedTags\" is not an array",
                             "\"GD\" is not a string", "component \"MoveCpt\" is not an object",
                             "an element of \"LDs\" is not a string", "neither a tag name nor a tag bit"}) {
        EXPECT_NE(out.find(what), std::string::npos) << what << "\n"
                                                     << out;
    }
    const Entity& wrong = *world.lds->findLoaded(djb2Hash("wrong_types"))->m_prototype;
    EXPECT_EQ(describe(wrong), "tags=0 gd= lds=[] HealthCpt{hp=0,armor=0}");
    const Entity& onFine = *world.lds->findLoaded(djb2Hash("on_fine"))->m_prototype;
    // The tags are 12, or 4 + 8, bits 2 and 3. The valid entry "fine" stays in the layer list
    // although another element of that list was refused.
    EXPECT_EQ(describe(onFine), "tags=12 gd= lds=[fine,] HealthCpt{hp=7,armor=0}");
}

// --- Layers in memory, pickers and teardown -------------------------------------------------------

TEST_F(Libraries, LayersCreatedInMemoryAndThePickers) {
    TemplateWorld world;
    world.libraries("good");
    ASSERT_TRUE(world.gds->loadAll());
    ASSERT_TRUE(world.lds->loadAll());
    SelectionMenu<EntityLD>* menu = buildSortedLDList(world.lds);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->selected, 0);
    ASSERT_EQ(menu->items.size(), 4u);
    EXPECT_STREQ(menu->getItem(0), "base");
    EXPECT_STREQ(menu->getItem(3), "grandchild");
    // An index just past the end gives null, so a caller can walk the items until it gets null.
    EXPECT_EQ(menu->getItem(4), nullptr);
    SelectionMenu<EntityGD>* gdMenu = world.gds->createSelectionMenu();
    EXPECT_EQ(gdMenu->items.size(), 4u);
    EXPECT_STREQ(gdMenu->getItem(0), "crate");

    const uint32_t base = djb2Hash("base");
    // Creating a layer updates a menu that already exists: it grows from four items to five and
    // its selection drops to -1, because the old index may now point at a different layer.
    EntityLD* made = world.getEntityMgr().createLDFrom("Made", &base);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(menu->selected, -1);
    ASSERT_EQ(menu->items.size(), 5u);
    EXPECT_STREQ(menu->getItem(0), "Made"); // byte-wise: capitals first
    // Asking for a name that already exists returns the existing layer and makes no second record.
    EXPECT_EQ(world.getEntityMgr().createLD("Made"), made);
    EXPECT_EQ(made->m_prototype->getLDs().size(), 1u);
    EXPECT_EQ(made->m_prototype->getLDs()[0], base);
    made->m_prototype->removeTag(kSolid, true);
    made->m_prototype->addTag(kEnemy, true);
    // Editing the prototype does not touch the stored documents; rebuild derives them again. Since
    // "Solid" comes from base, its absence can only be expressed in "RemovedTags".
    made->rebuild();
    std::string text;
    JReflect::writeValueToString(text, made->m_fileDoc, false);
    EXPECT_EQ(text, "{\"LDs\":[\"base\"],\"Tags\":[\"Enemy\"],\"RemovedTags\":[\"Solid\"]}");

    // The hash is a valid number without a layer behind it. An empty name and an unknown parent
    // both give null instead of a partly made layer.
    const uint32_t missing = djb2Hash("nowhere");
    testing::internal::CaptureStdout();
    EXPECT_EQ(world.getEntityMgr().createLD(""), nullptr);
    EXPECT_EQ(world.getEntityMgr().createLDFrom("Other", &missing), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("is not loaded"), std::string::npos);

    const uint32_t madeHash = djb2Hash("Made");
    // Unloading a layer made in memory removes its record and shrinks the open menu from five
    // items to four. A second unload finds nothing and returns false; the test does not use the
    // old pointer after this.
    world.getEntityMgr().unloadLD(&madeHash);
    EXPECT_EQ(world.lds->findRecord(madeHash), nullptr);
    EXPECT_EQ(menu->items.size(), 4u);
    EXPECT_FALSE(world.lds->unload(madeHash));
    // Takes the address of the menu pointer so that it can set it to null, and removes the menu
    // from the library's list. The template menu, made with createSelectionMenu, is given back
    // through its own library.
    releaseSortedLDList(world.lds, &menu);
    EXPECT_EQ(menu, nullptr);
    EXPECT_TRUE(world.lds->getSelectionMenus().empty());
    world.gds->destroySelectionMenu(gdMenu);
}

TEST_F(Libraries, WorldStartAndStopReachEveryDefinition) {
    TemplateWorld world;
    world.libraries("good");
    ASSERT_TRUE(world.gds->loadAll());
    // Loading has already written "loaded:" lines, which would otherwise mix with the start and
    // stop lines. The hero does not appear below, as its two definitions write no probe lines.
    probeLog().clear();
    world.gds->startAll();
    world.gds->stopAll();
    std::vector<std::string> log = probeLog();
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"start:crate", "start:door", "start:lamp", "stop:crate", "stop:door",
                                             "stop:lamp"}));
}

TEST_F(Libraries, PrototypesAreFreedWhateverTheTeardownOrder) {
    // After World::clear (pools emptied), without it, and through the service tree first.
    for (int order = 0; order < 3; ++order) {
        // The world is held by pointer so that the moment of its destruction is under the test's
        // control. In the second round, order 1, the reset is the only teardown step.
        auto world = std::make_unique<TemplateWorld>();
        world->libraries("good");
        ASSERT_TRUE(world->gds->loadAll());
        ASSERT_TRUE(world->lds->loadAll());
        // A live entity made from a layer is left in place on purpose, so that the teardown has to
        // deal with both prototypes and an entity built from one. Which layer comes first in the
        // records does not matter.
        Entity* e = world->getEntityMgr().createEntityFromLD(&world->lds->getRecords()[0].hash, false, true);
        ASSERT_NE(e, nullptr);
        if (order == 0) world->clear();
        if (order == 2) world->deleteChildren();
        world.reset();
    }
    // LeakSanitizer reports any heap component or prototype left behind.
}

} // namespace
