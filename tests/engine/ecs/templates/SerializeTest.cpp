// The JSON form of entities, layer files written back, templates applied, and the preloader.

#include "TemplateTestTypes.h"

#include "engine/files/FileMgr.h"
#include "engine/core/hash/HashedName.h"
#include "engine/ecs/EntityGDPreloader.h"
#include "engine/ecs/EntityJson.h"
#include "engine/ecs/EntityMgr.h"
#include "platform/IPFileMgr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace TemplateTest;

namespace {

// Builds entities from JSON text or from layers and compares both the exact text written and the
// state read back. Reading and writing go through the same serializeEntity, with a JReader or a
// JWriter whose mode holds the option word. In that word 2 writes differences from the layers, 4
// handles removed components and 8 uses tag names in place of bit numbers. Each test starts with
// the "good" templates and layers loaded, and the preloader tests at the end use the same world.
class Serialize : public ::testing::Test {
protected:
    // The root has to be set before the world scans its libraries. Both paths are saved first,
    // because TearDown also runs when one of the assertions here fails and then puts back whatever
    // was saved.
    void SetUp() override {
        savedRoot = FileMgr::getRoot();
        savedDocuments = FileMgr::getDocumentsPath();
        FileMgr::setRoot(dataRoot().c_str());
        probeLog().clear();
        world = std::make_unique<TemplateWorld>();
        world->libraries("good");
        ASSERT_TRUE(world->gds->loadAll());
        ASSERT_TRUE(world->lds->loadAll());
    }
    void TearDown() override {
        // The world goes first, while the file manager and the paths it was used with are still in
        // place.
        world.reset();
        FileMgr::setRoot(savedRoot.c_str());
        FileMgr::setDocumentsPath(savedDocuments.c_str());
    }

    Entity* fromLayer(const char* name) {
        const uint32_t hash = djb2Hash(name);
        return world->getEntityMgr().createEntityFromLD(&hash, false, true);
    }
    Entity* fromJson(const std::string& text, uint32_t options, const char* prefix = nullptr) {
        Entity* e = world->createEntity();
        JReader reader(text.c_str(), text.size());
        EXPECT_TRUE(reader.parsed()) << text;
        // The option word has to be set before serializeEntity runs, since it decides how members
        // are read. A parse failure is only recorded with EXPECT, so the text is shown and the
        // test goes on.
        reader.mode = options;
        serializeEntity(*e, reader, true, prefix);
        return e;
    }
    std::string toJson(Entity& e, uint32_t options, const char* prefix = nullptr) {
        JWriter writer;
        writer.mode = options;
        serializeEntity(e, writer, true, prefix);
        std::string text;
        JReflect::writeDocumentToString(writer, text, false);
        return text;
    }
    // Written and read back with the option word: the same components, tags, layers and template.
    void expectRoundTrip(Entity& e, uint32_t options) {
        const std::string text = toJson(e, options);
        Entity* back = fromJson(text, options);
        EXPECT_EQ(describe(*back), describe(e)) << "options " << options << ": " << text;
        // Callers run this for up to sixteen option words, so the copy is destroyed each time
        // instead of piling up in the world.
        world->destroyEntity(back);
    }

    std::string savedRoot;
    std::string savedDocuments;
    IPFileMgr files;
    std::unique_ptr<TemplateWorld> world;
};

TEST_F(Serialize, EntityWithNothingWritesAnEmptyObject) {
    Entity* e = world->createEntity();
    // The option word is tried in every combination of its four lowest bits, 0 to 15.
    for (uint32_t options = 0; options < 16; ++options) EXPECT_EQ(toJson(*e, options), "{}") << options;
    Entity* heap = world->getEntityMgr().createEmptyEntity(true, false);
    EXPECT_EQ(toJson(*heap, 2 + 4 + 8), "{}");
    world->getEntityMgr().destroyEntity(heap, false);
}

TEST_F(Serialize, EntityEqualToItsSingleLayerWritesOnlyItsLayerList) {
    for (const char* layer : {"base", "bom", "child", "grandchild"}) {
        Entity* e = fromLayer(layer);
        ASSERT_NE(e, nullptr);
        // Each of these words contains 2, so only differences are written. Even for grandchild,
        // whose values pass through several layers, the comparison is with the layer's finished
        // state and naming the direct layer is enough.
        for (uint32_t options : {2u, 3u, 2u + 8u, 2u + 4u, 2u + 4u + 8u, 15u}) {
            EXPECT_EQ(toJson(*e, options), std::string("{\"LDs\":[\"") + layer + "\"]}") << layer << " " << options;
        }
        world->destroyEntity(e);
    }
}

TEST_F(Serialize, WithoutRelativeOptionEverythingIsWritten) {
    Entity* e = fromLayer("base");
    EXPECT_EQ(toJson(*e, 0),
              "{\"LDs\":[\"base\"],\"Tags\":[3],\"GD\":\"crate\",\"Components\":{\"HealthCpt\":{\"hp\":5,"
              "\"armor\":1.5},\"MarkCpt\":{},\"ProbeCpt\":{}}}");
    // 8 turns the tag from 3 into "Solid". 4 has no visible effect, because no inherited component
    // has been removed.
    EXPECT_EQ(toJson(*e, 8 + 4),
              "{\"LDs\":[\"base\"],\"Tags\":[\"Solid\"],\"GD\":\"crate\",\"Components\":{\"HealthCpt\":"
              "{\"hp\":5,\"armor\":1.5},\"MarkCpt\":{},\"ProbeCpt\":{}}}");
}

TEST_F(Serialize, DifferencesFromTheLayerAreWrittenAndReadBackWithEveryOptionWord) {
    // Additions only: every option word can say them.
    Entity* add = fromLayer("bom");
    add->addTag(kPlayer, true);
    add->getComponent<HealthCpt>()->armor = 0.25f;
    add->getComponent<MoveCpt>()->mode = "fly";
    // Differences are found field by field: hp still equals the layer's 5 and is left out, while
    // armor changed from 1.5 to 0.25 and is written.
    EXPECT_EQ(toJson(*add, 2 + 8),
              "{\"LDs\":[\"bom\"],\"Tags\":[\"Player\"],\"Components\":{\"HealthCpt\":{\"armor\":0.25},"
              "\"MoveCpt\":{\"mode\":\"fly\"}}}");
    for (uint32_t options = 0; options < 16; ++options) expectRoundTrip(*add, options);

    // The child layer drops the "Solid" tag of its parent and of its template: without the
    // relative option nothing can say so, with it every option word round-trips.
    const std::vector<uint32_t> relativeWords = {2, 3, 6, 7, 10, 11, 14, 15};
    Entity* e = fromLayer("child");
    e->addTag(kEnemy, true);
    e->getComponent<HealthCpt>()->hp = 77;
    MoveCpt* move = e->addComponent<MoveCpt>();
    move->speed = 6.0f;
    move->mode = "run";
    // The layer has no MoveCpt, so there is nothing to compare with and both of its fields are
    // written.
    EXPECT_EQ(toJson(*e, 2 + 8),
              "{\"LDs\":[\"child\"],\"Tags\":[\"Enemy\"],\"Components\":{\"HealthCpt\":{\"hp\":77},"
              "\"MoveCpt\":{\"speed\":6.0,\"mode\":\"run\"}}}");
    for (uint32_t options : relativeWords) expectRoundTrip(*e, options);

    // Two layers: full values, relative tags.
    Entity* two = fromJson("{\"LDs\":[\"child\",\"bom\"]}", 0);
    // Layers are applied in list order: hp is 5 from bom and not the child's 9. Tags are united,
    // 36 | 24 = 60, so the child's dropping of "Solid" does not cancel the one that bom brings.
    EXPECT_EQ(describe(*two),
              "tags=60 gd=crate lds=[child,bom,] HealthCpt{hp=5,armor=1.5} MoveCpt{speed=4,mode=walk} "
              "MarkCpt ProbeCpt");
    two->addTag(kUnnamed, true);
    two->getComponent<MoveCpt>()->mode = "swim";
    for (uint32_t options : relativeWords) expectRoundTrip(*two, options);
    // Bit 5 was already part of 60, so adding it changes nothing and no "Tags" member appears.
    // With two layers the components are written with all their fields, even those that equal a
    // layer's.
    EXPECT_EQ(toJson(*two, 2 + 8),
              "{\"LDs\":[\"child\",\"bom\"],\"Components\":{\"HealthCpt\":{\"hp\":5,\"armor\":1.5},"
              "\"MoveCpt\":{\"speed\":4.0,\"mode\":\"swim\"}}}");

    // Another template over a layer, with a value equal to the layer's but not to the template's.
    Entity* other = fromJson("{\"LDs\":[\"child\"],\"GD\":\"hero\"}", 2);
    EXPECT_EQ(describe(*other),
              "tags=36 gd=hero lds=[child,] HealthCpt{hp=30,armor=1.5} MoveCpt{speed=2.5,mode=} "
              "MarkCpt ProbeCpt");
    // The 9 equals the child layer's value, but the reader applies the hero template over the
    // layer and would arrive at 30. The writer must therefore compare with the value after the
    // template and write hp.
    other->getComponent<HealthCpt>()->hp = 9;
    for (uint32_t options : relativeWords) expectRoundTrip(*other, options);

    // Removals: a layer's tag (relative option) and an inherited component (removed option).
    Entity* less = fromLayer("bom");
    less->removeTag(kSolid, true);
    less->removeComponent<MarkCpt>(true);
    // "RemovedTags" follows the relative option, with names or numbers chosen by 8, while
    // "removed" needs 4 and lists component names.
    EXPECT_EQ(toJson(*less, 2 + 4 + 8), "{\"LDs\":[\"bom\"],\"RemovedTags\":[\"Solid\"],\"removed\":[\"MarkCpt\"]}");
    EXPECT_EQ(toJson(*less, 2 + 4), "{\"LDs\":[\"bom\"],\"RemovedTags\":[3],\"removed\":[\"MarkCpt\"]}");
    // The words that contain both 2 and 4; with either one missing, one of the two removals could
    // not be written.
    for (uint32_t options : {6u, 7u, 14u, 15u}) expectRoundTrip(*less, options);

    // A component that neither layer nor template gives and that has no fields is kept as {}.
    Entity* bare = world->createEntity();
    bare->addComponent<MarkCpt>();
    bare->addTag(kUnnamed, true);
    EXPECT_EQ(toJson(*bare, 2 + 8), "{\"Tags\":[5],\"Components\":{\"MarkCpt\":{}}}");
    for (uint32_t options = 0; options < 16; ++options) expectRoundTrip(*bare, options);
}

TEST_F(Serialize, ReadingSkipsUnknownNamesAndAppliesTheTemplate) {
    Entity* e = fromJson("{\"Tags\":[\"player\",\"Nobody\",4],\"GD\":\"hero\",\"Components\":{\"Nothing\":{\"hp\":1}}}", 8);
    // 20 is 4 + 16: "player" matches without regard to case, 4 is taken as a bit number and
    // "Nobody" is dropped. Both components come from the template, as the text names only an
    // unknown one.
    EXPECT_EQ(describe(*e), "tags=20 gd=hero lds=[] HealthCpt{hp=30,armor=0} MoveCpt{speed=2.5,mode=}");
    // The component points at the definition inside the loaded template, so it shares that object
    // and holds no copy of it.
    EXPECT_EQ(e->getComponent<HealthCpt>()->getGD(), world->gds->findLoaded(djb2Hash("hero"))->m_definitions[0]);
    Entity* unknown = fromJson("{\"GD\":\"ghost\",\"LDs\":[\"bom\"]}", 0);
    EXPECT_EQ(unknown->getGDHash(), djb2Hash("crate")); // what the layer gave
    // "removed" and "RemovedTags" are read only with their options.
    Entity* keeps = fromJson("{\"LDs\":[\"base\"],\"RemovedTags\":[\"Solid\"],\"removed\":[\"MarkCpt\"]}", 8);
    EXPECT_TRUE(keeps->hasTag(kSolid));
    EXPECT_NE(keeps->getComponent<MarkCpt>(), nullptr);
}

// A template or layer that an entity names but that is not loaded (a missing file, a folder, a
// FIFO) is said in one warning per name; the entity goes without it.
TEST_F(Serialize, ATemplateOrLayerThatIsNotLoadedIsSaidOnce) {
    testing::internal::CaptureStdout();
    // Three entities name the same absent template and layer. No other test here uses these two
    // names, so an earlier mention cannot have used up the single warning.
    for (int i = 0; i < 3; ++i) fromJson("{\"GD\":\"noSuchTemplate\",\"LDs\":[\"noSuchLayer\"]}", 0);
    const std::string out = testing::internal::GetCapturedStdout();
    for (const char* named : {"the template \"noSuchTemplate\"", "the layer \"noSuchLayer\""}) {
        const size_t first = out.find(named);
        EXPECT_NE(first, std::string::npos) << named << ": " << out;
        EXPECT_EQ(out.find(named, first + 1), std::string::npos) << named << ": " << out;
    }
}

TEST_F(Serialize, PaletteLayerNamesWithAPrefix) {
    world->getEntityMgr().createLD("lvl_palette.door");
    Entity* e = fromLayer("lvl_palette.door");
    EXPECT_EQ(toJson(*e, 2, "lvl_"), "{\"LDs\":[\"palette.door\"]}");
    // The prefix is cut off when writing and put back when reading. Reading also accepts an
    // underscore where the layer's name has a dot: "palette_door" with "lvl_" gives
    // "lvl_palette.door". Without a prefix the name is hashed exactly as it stands.
    Entity* back = fromJson("{\"LDs\":[\"palette_door\"]}", 2, "lvl_");
    ASSERT_EQ(back->getLDs().size(), 1u);
    EXPECT_EQ(back->getLDs()[0], djb2Hash("lvl_palette.door"));
    Entity* plain = fromJson("{\"LDs\":[\"palette_door\"]}", 2);
    EXPECT_EQ(plain->getLDs()[0], djb2Hash("palette_door"));
}

TEST_F(Serialize, SaveToFileIsIndentedWithTagNames) {
    const std::string folder = freshFolder("save");
    FileMgr::setRoot(folder.c_str());
    FileMgr::setDocumentsPath(folder.c_str()); // files are written in the documents folder
    Entity* e = fromLayer("bom");
    e->addTag(kPlayer, true);
    // With 8 the file is indented by four spaces and uses tag names; without it the same content
    // fits on one line and "Player" becomes bit number 2.
    ASSERT_TRUE(saveEntityToFile(*e, "pretty.json", 2 + 8));
    ASSERT_TRUE(saveEntityToFile(*e, "compact.json", 2));
    std::stringstream pretty, compact;
    pretty << std::ifstream(folder + "pretty.json").rdbuf();
    compact << std::ifstream(folder + "compact.json").rdbuf();
    EXPECT_EQ(pretty.str(), "{\n    \"LDs\": [\n        \"bom\"\n    ],\n    \"Tags\": [\n        \"Player\"\n    ]\n}");
    EXPECT_EQ(compact.str(), "{\"LDs\":[\"bom\"],\"Tags\":[2]}");
}

TEST_F(Serialize, WrittenLayersReadBackWithTheirTags) {
    const std::string folder = freshFolder("written");
    const uint32_t base = djb2Hash("base");
    EntityLD* made = world->getEntityMgr().createLDFrom("made", &base);
    made->m_prototype->removeTag(kSolid, true);
    made->m_prototype->addTag(kEnemy, true);
    made->m_prototype->addTag(kUnnamed, true);
    made->m_prototype->getComponent<HealthCpt>()->hp = 44;
    // saveToFile comes later and the edits above were made on the prototype alone, so the layer's
    // documents have to be derived again first.
    made->rebuild();
    // The layers refer to the crate template by name, and the second world scans only this folder,
    // so the template file has to be there too.
    std::filesystem::copy_file(dataRoot() + "good/crate.gd", folder + "crate.gd");
    FileMgr::setRoot(folder.c_str());
    FileMgr::setDocumentsPath(folder.c_str()); // files are written in the documents folder
    std::vector<std::pair<std::string, std::string>> expected;
    // All layers land side by side although some were read from sub folders. They still find their
    // parents, because layers are looked up by name and not by path.
    for (const char* name : {"base", "child", "grandchild", "bom", "made"}) {
        EntityLD* layer = world->lds->findLoaded(djb2Hash(name));
        ASSERT_NE(layer, nullptr) << name;
        ASSERT_TRUE(layer->saveToFile((std::string(name) + ".ld").c_str()));
        expected.emplace_back(name, describe(*layer->m_prototype));
    }
    TemplateWorld again;
    again.libraries("");
    // As in SetUp, the templates have to be loaded before the layers that name them.
    ASSERT_TRUE(again.gds->loadAll());
    ASSERT_TRUE(again.lds->loadAll());
    for (const auto& [name, description] : expected) {
        EntityLD* layer = again.lds->findLoaded(djb2Hash(name.c_str()));
        ASSERT_NE(layer, nullptr) << name;
        EXPECT_EQ(describe(*layer->m_prototype), description) << name;
    }
}

TEST_F(Serialize, ApplyingATemplateSetsDefinitionsTagsAndName) {
    EntityGD* hero = world->gds->findLoaded(djb2Hash("hero"));
    Entity* e = world->createEntity();
    HealthCpt* health = e->addComponent<HealthCpt>();
    health->hp = 3;
    hero->applyTo(e);
    // The component that the entity already had is kept at the same address; only its value
    // changes, from 3 to the template's 30. Pointers taken before applyTo therefore stay usable.
    EXPECT_EQ(e->getComponent<HealthCpt>(), health);
    EXPECT_EQ(health->hp, 30);
    EXPECT_EQ(health->getGD(), hero->m_definitions[0]);
    EXPECT_TRUE(e->hasTag(kPlayer));
    EXPECT_EQ(e->getGDHash(), djb2Hash("hero"));
    EXPECT_EQ(e->getGD(), hero);
    testing::internal::CaptureStdout();
    hero->drawDebug();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("GD : hero"), std::string::npos);
}

// --- Preloader ----------------------------------------------------------------------------------

TEST_F(Serialize, PreloaderCounterAdvancesByWeightedSteps) {
    // The preloader is given the address of the mode, so the variable is declared first and
    // outlives it.
    const int32_t mode = 2;
    EntityGDPreloader preloader(world.get(), &mode);
    preloader.add(djb2Hash("lamp"));
    preloader.add(djb2Hash("crate"));
    preloader.add(djb2Hash("door"));
    preloader.add(djb2Hash("crate"));
    // Four hashes were added, but crate came twice and is kept once.
    EXPECT_EQ(preloader.getHashes().size(), 3u);
    EXPECT_TRUE(std::is_sorted(preloader.getHashes().begin(), preloader.getHashes().end()));

    std::atomic<uint32_t> counter{500};
    // The probe definitions note the value of this counter as they are loaded, which shows how far
    // it had advanced before each template.
    watchedCounter() = &counter;
    counterSeen().clear();
    probeLog().clear();
    preloader.loadAll(&counter, 1.0f);
    // The counter is a local variable, so the shared pointer must not keep its address after the
    // test.
    watchedCounter() = nullptr;
    // A weight of 1.0 is worth 1000. Three templates divide it with rounding down, 500 + 333 and
    // 500 + 666, and the end is exactly 1500. Adding 333 three times would stop at 1499.
    EXPECT_EQ(counterSeen(), (std::vector<uint32_t>{500, 833, 1166}));
    EXPECT_EQ(counter.load(), 1500u);
    EXPECT_EQ(probeLog().size(), 3u);
    for (const std::string& line : probeLog()) EXPECT_EQ(line.substr(line.size() - 2), ":2") << line;

    EntityGDPreloader empty(world.get(), &mode);
    // With nothing to load the whole weight is still added, 0.5 giving 500 and 2.25 giving 2250,
    // so the total progress does not depend on whether a list is empty.
    empty.loadAll(&counter, 0.5f);
    EXPECT_EQ(counter.load(), 2000u);
    counter = 7;
    empty.loadAll(&counter, 2.25f);
    EXPECT_EQ(counter.load(), 2257u);

    probeLog().clear();
    preloader.loadAll();
    preloader.unloadAll();
    // Three loads and three unloads. The counter is optional, as loadAll is called without one
    // here.
    EXPECT_EQ(probeLog().size(), 6u);
    preloader.clear();
    EXPECT_TRUE(preloader.getHashes().empty());
}

TEST_F(Serialize, PreloaderSwitchUnloadsLoadsAndKeepsExactlyWhatItSays) {
    const int32_t levelMode = 2, editorMode = 4;
    EntityGDPreloader from(world.get(), &levelMode), to(world.get(), &editorMode);
    from.add(djb2Hash("crate"));
    from.add(djb2Hash("door"));
    to.add(djb2Hash("door"));
    to.add(djb2Hash("lamp"));
    probeLog().clear();
    from.switchTo(to);
    // Only the differences are acted on: crate is unloaded with the old mode 2, then lamp is
    // loaded with the new mode 4. The shared door appears in neither step and stays loaded, and
    // both lists remain as they were.
    EXPECT_EQ(probeLog(), (std::vector<std::string>{"unload:crate:2", "load:lamp:4"}));
    EXPECT_EQ(from.getHashes().size(), 2u);
    EXPECT_EQ(to.getHashes().size(), 2u);

    // A hash whose template is not loaded is reported and skipped.
    EntityGDPreloader stray(world.get(), &levelMode);
    stray.add(HashedName("ghost").value); // the name is registered, so the message can show it
    testing::internal::CaptureStdout();
    std::atomic<uint32_t> counter{0};
    stray.loadAll(&counter, 1.0f);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ghost"), std::string::npos);
    // The skipped template still counts toward progress, so the counter reaches the full 1000.
    EXPECT_EQ(counter.load(), 1000u);
}

} // namespace
