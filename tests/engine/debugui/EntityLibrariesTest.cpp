// The entity debugger's library windows and inspector edits: template reload, the layer editor's
// snapshots, "Cancel modification" and "Save", "Create new ...", and every window drawn once.

#include <gtest/gtest.h>

#include "ImGuiTestContext.h"
#include "engine/core/hash/HashedName.h"
#include "engine/debugui/EntityDebugger.h"
#include "engine/debugui/EntityInspector.h"
#include "engine/ecs/ComponentGD.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityDataManager.h"
#include "engine/ecs/EntityGD.h"
#include "engine/ecs/EntityLD.h"
#include "engine/ecs/World.h"
#include "engine/files/FileMgr.h"
#include "engine/reflection/JReflect.h"
#include "platform/IPFileMgr.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Kesto;

namespace {

// The library files name tags by text and the test code names them by these numbers. LibraryWorld
// ties the two together with setTagName, so a new tag needs an entry in both places.
constexpr uint32_t kSolid = 3, kEnemy = 4;

// The value of hp tells where it came from: -1 is a component just constructed, 0 one that was
// reset, and the tests use other numbers for values from a file, a template or an edit. The copies
// cast without checking, so the source must really be an ArmorCpt.
class ArmorCpt : public Component<ArmorCpt> {
public:
    using Component::Component;
    static const char* GetName() { return "ArmorCpt"; }
    void reset() override { hp = 0; }
    void reflect(JReflect& j) override { j.reflect(&hp, "hp"); }
    void copyFrom(const ComponentBase& s) override { hp = static_cast<const ArmorCpt&>(s).hp; }
    void applyFrom(const ComponentBase& s) override { copyFrom(s); }
    int32_t hp = -1;
};

// A component without data: the tests look at whether it is present and which definition it points
// to, so both copies have nothing to do.
class WheelCpt : public Component<WheelCpt> {
public:
    using Component::Component;
    static const char* GetName() { return "WheelCpt"; }
    void copyFrom(const ComponentBase&) override {}
    void applyFrom(const ComponentBase&) override {}
};

// The template side of ArmorCpt. A .gd file fills hp through reflect, and initComponent carries it
// into the component when the template is applied or reloaded. The cast relies on being given the
// component type named in the base class.
class ArmorCptGD : public ComponentGD<ArmorCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& f) override { reflectField(f, hp, "hp"); }
    void initComponent(ComponentBase* c) const override { static_cast<ArmorCpt*>(c)->hp = hp; }
    int32_t hp = 10;
};

class WheelCptGD : public ComponentGD<WheelCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor&) override {}
};

// The quoted name is what a .gd file writes in __type__, and the last argument links the
// description to the base class of component definitions.
KESTO_DEFINE_CLASS_DESC(ArmorCptGD, "ArmorCptGD", &ComponentGDBase::classDesc())
KESTO_DEFINE_CLASS_DESC(WheelCptGD, "WheelCptGD", &ComponentGDBase::classDesc())

class LibraryWorld : public World {
public:
    // Registers the component types, names the tags and creates both libraries, but loads nothing.
    // A test first writes its files and then calls loadAll, so the types and tag names those files
    // refer to are known by then.
    LibraryWorld() {
        // The class set is reached through a static function and is shared by the worlds of all
        // tests in the process, so a static initialiser registers the two definitions once.
        // Component types and tags are set up again for each world.
        static const bool registered = [] {
            ComponentGDBase::getClassesSet()->registerClass(&ArmorCptGD::classDesc());
            ComponentGDBase::getClassesSet()->registerClass(&WheelCptGD::classDesc());
            return true;
        }();
        (void)registered;
        registerComponent<ArmorCpt>();
        registerComponent<WheelCpt>();
        tags = getOrCreateChild<TagsManager>();
        setTagsManager(tags);
        tags->setTagName("Solid", kSolid);
        tags->setTagName("Enemy", kEnemy);
        // Both libraries are named "lib", the folder that the fixture creates: templates come from
        // its .gd files and layers from its .ld files.
        gds = getOrCreateChild<EntityDataManager<EntityGD>>(std::string("lib"), &getEntityMgr());
        gds->initialize();
        lds = getOrCreateChild<EntityDataManager<EntityLD>>(std::string("lib"), &getEntityMgr());
        lds->initialize();
    }
    // The level hooks do nothing, because the tests drive the debugger directly and run no level.
    void activateAll() override {}
    void startLevel() override {}
    void endLevel() override {}
    void deactivateAll() override {}
    void updateSystems(float) override {}
    TagsManager* tags = nullptr;
    EntityDataManager<EntityGD>* gds = nullptr;
    EntityDataManager<EntityLD>* lds = nullptr;
};

// Reads in binary mode, so that a comparison sees the exact bytes. A file that cannot be opened
// gives an empty string, not an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the next line can load it.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The parsed document of a text, written back compactly: equal for equal JSON content.
std::string canonical(const std::string& text) {
    rapidjson::Document d;
    d.Parse(text.c_str());
    // Text that does not parse comes back with a prefix, so a failed comparison prints the text
    // itself and cannot match a document that parsed.
    if (d.HasParseError()) return "(unparsable) " + text;
    std::string out;
    JReflect::writeValueToString(out, d, false);
    return out;
}

// A fresh resource root with a library folder "lib" holding the given files.
class EntityLibraries : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::path base = std::getenv("GULPER_BINARY_ROOT")
                                         ? std::filesystem::path(std::getenv("GULPER_BINARY_ROOT")) / "test-data"
                                         : std::filesystem::temp_directory_path();
        // The folder carries the name of the running test, so tests do not see each other's files.
        // It is emptied here, before the test, and TearDown leaves its contents on disk.
        root = (base / "debugui-libraries" / ::testing::UnitTest::GetInstance()->current_test_info()->name()).string();
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root + "/lib");
        // FileMgr keeps its paths in static state that outlives the fixture. TearDown puts both
        // back, also when a test has moved the documents path itself.
        savedRoot = FileMgr::getRoot();
        savedDocuments = FileMgr::getDocumentsPath();
        // Files are written in the documents folder: the same folder here, so that they read back.
        FileMgr::setRoot((root + "/").c_str());
        FileMgr::setDocumentsPath((root + "/").c_str());
    }
    void TearDown() override {
        FileMgr::setRoot(savedRoot.c_str());
        FileMgr::setDocumentsPath(savedDocuments.c_str());
    }
    std::string lib(const char* name) const { return root + "/lib/" + name; }

    // Being a member, this is built before SetUp first uses FileMgr and destroyed after TearDown
    // has restored the paths.
    IPFileMgr files;
    std::string root;
    std::string savedRoot;
    std::string savedDocuments;
};

// Gives null when the entity has no ArmorCpt, which the removal test relies on.
ArmorCpt* armor(Entity* e) { return e->getComponent<ArmorCpt>(); }

// Follows hp through three versions of one file: 3 is applied by hand, 8 arrives through the
// reload, and 99 stands in a broken file and must not arrive.
TEST_F(EntityLibraries, ReloadingATemplateReappliesItAndAFailedReloadKeepsThePreviousOne) {
    writeFile(lib("crate.gd"),
              "GD = { Tags = { \"Solid\" }, components = { { __type__ = \"ArmorCptGD\", hp = 3 }, "
              "{ __type__ = \"WheelCptGD\" } } }\n");
    LibraryWorld world;
    ASSERT_TRUE(world.gds->loadAll());
    EntityDebugger debugger(&world);
    // A library finds its items by the djb2 hash of the file name without folder or extension, so
    // crate.gd is looked up as "crate".
    const uint32_t crate = djb2Hash("crate");
    Entity* made = world.createEntity();
    world.gds->findLoaded(crate)->applyTo(made);
    // The control case: it has an ArmorCpt that did not come from a template, so reloading the
    // crate must leave its hp at 1.
    Entity* other = world.createEntity();
    other->addComponent<ArmorCpt>()->hp = 1;
    ASSERT_EQ(armor(made)->hp, 3);

    // The new text changes hp and also drops the tag and the wheel, so the reload has to deal with
    // a component whose definition no longer exists.
    writeFile(lib("crate.gd"), "GD = { components = { { __type__ = \"ArmorCptGD\", hp = 8 } } }\n");
    std::string message;
    EXPECT_TRUE(debugger.reloadGD(crate, message)) << message;
    // Looked up again because the reload replaces the template object. A pointer taken before it
    // would refer to the old one.
    EntityGD* reloaded = world.gds->findLoaded(crate);
    EXPECT_EQ(armor(made)->hp, 8);
    EXPECT_EQ(armor(made)->getGD(), reloaded->findComponentGD(Component<ArmorCpt>::GetTypeId()));
    // The wheel's definition went with the old template: the component keeps none rather than a freed one.
    ASSERT_NE(made->getComponent<WheelCpt>(), nullptr);
    EXPECT_EQ(made->getComponent<WheelCpt>()->getGD(), nullptr);
    EXPECT_EQ(armor(other)->hp, 1) << "an entity of no template is left alone";

    // Three braces are opened and two closed, so the table is incomplete and the script fails
    // before it can give a template.
    writeFile(lib("crate.gd"), "GD = { components = { { __type__ = \"ArmorCptGD\", hp = 99 }\n");
    EXPECT_FALSE(debugger.reloadGD(crate, message));
    EXPECT_NE(message.find("does not run"), std::string::npos) << message;
    EXPECT_NE(message.find("previous template is kept"), std::string::npos) << message;
    // The same address as before the failed reload: the loaded template was kept as it was, not
    // rebuilt from older text.
    EXPECT_EQ(world.gds->findLoaded(crate), reloaded);
    EXPECT_EQ(armor(made)->hp, 8);

    EXPECT_FALSE(debugger.reloadGD(djb2Hash("no_such_template"), message));
    EXPECT_FALSE(message.empty());
    world.destroyEntity(made);
    world.destroyEntity(other);
}

// Takes three counted changes on one layer and undoes them one by one. In editLayer the first flag
// is "Save", the second is "Cancel modification", and the callback edits the prototype and answers
// whether that counts as a change.
TEST_F(EntityLibraries, LayerEditsAreSnapshottedAndCancelledBackIntoThePrototypeAndTheFile) {
    // Unusual spacing: only a real write changes these bytes.
    const std::string original = "{ \"Tags\": [\"Solid\"],   \"Components\": { \"ArmorCpt\": { \"hp\": 7 } } }";
    writeFile(lib("wall.ld"), original);
    LibraryWorld world;
    ASSERT_TRUE(world.lds->loadAll());
    EntityDebugger debugger(&world);
    EntityLD* wall = world.lds->findLoaded(djb2Hash("wall"));
    ASSERT_NE(wall, nullptr);
    Entity* prototype = wall->m_prototype;
    // Stands for a frame in which the inspector changed nothing, so that just the two flags act.
    const auto none = [](Entity*) { return false; };

    // "Save" without a pending change writes nothing.
    debugger.editLayer(wall, true, false, none);
    EXPECT_EQ(readFile(lib("wall.ld")), original);
    EXPECT_FALSE(debugger.isLayerModified());

    // Adding a tag through "SelectTag" is no change; deleting one is.
    debugger.editLayer(wall, false, false, [](Entity* e) { return EntityInspector::addTag(e, kEnemy); });
    // addTag alters the prototype but answers false, so the debugger takes no snapshot and sees
    // nothing to save.
    EXPECT_TRUE(prototype->hasTag(kEnemy));
    EXPECT_FALSE(debugger.isLayerModified());
    EXPECT_EQ(debugger.getSnapshotCount(), 0u);
    debugger.editLayer(wall, false, false, [](Entity* e) { return EntityInspector::deleteTag(e, kEnemy); });
    EXPECT_TRUE(debugger.isLayerModified());
    EXPECT_EQ(debugger.getSnapshotCount(), 1u);

    // Edits the field directly, as an inspector widget would. The returned true is what makes the
    // debugger count it, so this is the second snapshot and the added wheel below is the third.
    debugger.editLayer(wall, false, false, [](Entity* e) {
        armor(e)->hp = 9;
        return true;
    });
    debugger.editLayer(wall, false, false,
                       [](Entity* e) { return EntityInspector::addComponent(e, Component<WheelCpt>::GetTypeId()); });
    EXPECT_EQ(debugger.getSnapshotCount(), 3u);
    EXPECT_EQ(armor(prototype)->hp, 9);
    EXPECT_NE(prototype->getComponent<WheelCpt>(), nullptr);
    EXPECT_EQ(readFile(lib("wall.ld")), original) << "edits are not saved by themselves";

    // Each "Cancel modification" writes the file; as many presses as changes restore both.
    debugger.editLayer(wall, false, true, none);
    // The newest change is undone first: the wheel goes while hp stays at 9. The file is written
    // in that intermediate state, which is why it contains hp 9 although nobody pressed "Save".
    EXPECT_EQ(prototype->getComponent<WheelCpt>(), nullptr);
    EXPECT_EQ(armor(prototype)->hp, 9);
    EXPECT_NE(canonical(readFile(lib("wall.ld"))).find("\"hp\":9"), std::string::npos);
    // Two snapshots remain, the hp edit and the deleted tag, so two more presses are needed to
    // reach zero.
    debugger.editLayer(wall, false, true, none);
    debugger.editLayer(wall, false, true, none);
    EXPECT_EQ(debugger.getSnapshotCount(), 0u);
    EXPECT_EQ(armor(prototype)->hp, 7);
    EXPECT_TRUE(prototype->hasTag(kSolid));
    // The enemy tag was added before the first snapshot was counted, yet the full undo expects it
    // gone. What comes back is the layer as loaded, not the state just before deleteTag.
    EXPECT_FALSE(prototype->hasTag(kEnemy));
    // Compared in canonical form because the writer does not reproduce the unusual spacing of the
    // original text.
    EXPECT_EQ(canonical(readFile(lib("wall.ld"))), canonical(original));

    // A change, then "Save": the file takes the layer and the pending change is gone.
    debugger.editLayer(wall, false, false, [](Entity* e) { return EntityInspector::deleteTag(e, kSolid); });
    debugger.editLayer(wall, true, false, none);
    EXPECT_FALSE(debugger.isLayerModified());
    // The solid tag was the last one, and a layer without tags is written without a "Tags" key,
    // not with an empty list.
    EXPECT_EQ(canonical(readFile(lib("wall.ld"))), canonical("{\"Components\":{\"ArmorCpt\":{\"hp\":7}}}"));
}

// Snapshots belong to the layer being edited. Going from one layer to another discards them and
// leaves the edits themselves in the first prototype.
TEST_F(EntityLibraries, SelectingAnotherLayerDropsTheSnapshots) {
    writeFile(lib("a.ld"), "{ \"Components\": { \"ArmorCpt\": { \"hp\": 1 } } }");
    writeFile(lib("b.ld"), "{ \"Components\": { \"ArmorCpt\": { \"hp\": 2 } } }");
    LibraryWorld world;
    ASSERT_TRUE(world.lds->loadAll());
    EntityDebugger debugger(&world);
    EntityLD* a = world.lds->findLoaded(djb2Hash("a"));
    EntityLD* b = world.lds->findLoaded(djb2Hash("b"));
    // Tag 2 is not on the layer, so deleteTag answers false and the right side runs. The
    // assignment sets hp to 5 and, being non-zero, turns into true, so the edit counts as a
    // change.
    debugger.editLayer(a, false, false, [](Entity* e) { return EntityInspector::deleteTag(e, 2) || (armor(e)->hp = 5); });
    EXPECT_EQ(debugger.getSnapshotCount(), 1u);
    // Cancel is pressed in the same call that switches to b. The snapshot of a is dropped before
    // it could be restored, so there is nothing to undo.
    debugger.editLayer(b, false, true, [](Entity*) { return false; });
    EXPECT_EQ(debugger.getSnapshotCount(), 0u);
    EXPECT_FALSE(debugger.isLayerModified());
    EXPECT_EQ(armor(a->m_prototype)->hp, 5) << "the other layer's cancel does not touch this one";
}

// The return values are the subject here: the debugger takes a snapshot when an edit answers true,
// so an edit that alters nothing has to answer false.
TEST_F(EntityLibraries, InspectorEditsAndWhatCountsAsAChange) {
    writeFile(lib("base.ld"), "{ \"Components\": { \"ArmorCpt\": { \"hp\": 4 } } }");
    writeFile(lib("crate.gd"), "GD = { components = { { __type__ = \"WheelCptGD\" } } }\n");
    LibraryWorld world;
    ASSERT_TRUE(world.lds->loadAll());
    ASSERT_TRUE(world.gds->loadAll());
    const uint32_t base = djb2Hash("base"), crate = djb2Hash("crate");
    const uint32_t armorType = Component<ArmorCpt>::GetTypeId(), wheelType = Component<WheelCpt>::GetTypeId();
    Entity* e = world.createEntity();

    // "Apply" copies the prototype, its layer list included.
    EXPECT_TRUE(EntityInspector::applyLayer(e, base));
    ASSERT_NE(armor(e), nullptr);
    EXPECT_EQ(armor(e)->hp, 4);
    // The list copied by applyLayer is the prototype's own, which is empty here. The applied layer
    // is therefore not listed yet, and the first addLayer still succeeds.
    EXPECT_TRUE(EntityInspector::addLayer(e, base));
    EXPECT_FALSE(EntityInspector::addLayer(e, base)) << "already listed";
    EXPECT_FALSE(EntityInspector::addLayer(world.lds->findLoaded(base)->m_prototype, base)) << "its own layer";
    // Setting the template records it on the entity but adds no components, which is why
    // addComponent below can still add the wheel.
    EXPECT_TRUE(EntityInspector::setTemplate(e, crate));
    EXPECT_FALSE(EntityInspector::setTemplate(e, crate));
    EXPECT_TRUE(EntityInspector::addComponent(e, wheelType));
    EXPECT_FALSE(EntityInspector::addComponent(e, wheelType));

    // Inherited components name their sources and cannot be deleted.
    EXPECT_EQ(EntityInspector::inheritedFrom(e, armorType), "base ");
    // Each layer name is followed by a space, while the template name stands without one, hence
    // "base " above and "crate" here.
    EXPECT_EQ(EntityInspector::inheritedFrom(e, wheelType), "crate");
    // Refused because the listed layer supplies this type. Deleting the layer from the list leaves
    // the component in place and makes it removable.
    EXPECT_FALSE(EntityInspector::removeComponent(e, armorType));
    EXPECT_TRUE(EntityInspector::deleteLayer(e, base));
    EXPECT_FALSE(EntityInspector::deleteLayer(e, base));
    EXPECT_TRUE(EntityInspector::inheritedFrom(e, armorType).empty());
    EXPECT_TRUE(EntityInspector::removeComponent(e, armorType));
    EXPECT_EQ(armor(e), nullptr);
    // Zero means no template. With it gone, nothing supplies the wheel any longer and it can be
    // removed.
    EXPECT_TRUE(EntityInspector::setTemplate(e, 0));
    EXPECT_TRUE(EntityInspector::removeComponent(e, wheelType));

    // False although the tag is set, as the next line shows: adding a tag is not reported as a
    // change. Deleting is reported, but just when the tag was there.
    EXPECT_FALSE(EntityInspector::addTag(e, kSolid));
    EXPECT_TRUE(e->hasTag(kSolid));
    EXPECT_TRUE(EntityInspector::deleteTag(e, kSolid));
    EXPECT_FALSE(EntityInspector::deleteTag(e, kSolid));
    world.destroyEntity(e);
}

TEST_F(EntityLibraries, CreateNewWritesAnEmptyLayerAndRefusesBadOrTakenNames) {
    writeFile(lib("wall.ld"), "{}");
    LibraryWorld world;
    ASSERT_TRUE(world.lds->loadAll());
    EntityDebugger debugger(&world);
    std::string message;
    // One name for each reason to refuse: empty, leaving the folder, absolute, backslash,
    // subfolder, space, control character, and a name already in use.
    for (const char* bad : {"", "../escape", "/abs", "a\\b", "sub/name", "two words", "bell\x07", "wall"}) {
        EXPECT_FALSE(debugger.createNewLayer(bad, message)) << bad;
        EXPECT_FALSE(message.empty()) << bad;
    }
    // The place where "../escape" would have landed, one level above the library folder.
    EXPECT_FALSE(std::filesystem::exists(root + "/escape.ld"));
    EXPECT_EQ(readFile(lib("wall.ld")), "{}") << "an existing layer is not overwritten";

    EXPECT_TRUE(debugger.createNewLayer("door", message)) << message;
    // The text still held the last refusal, so success has to clear it.
    EXPECT_TRUE(message.empty());
    EXPECT_TRUE(std::filesystem::exists(lib("door.ld")));
    EntityLD* door = world.lds->findLoaded(djb2Hash("door"));
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(door->m_prototype->getComponents().empty());

    // Written in a documents folder apart from the resource tree: not found by the scan, and said so.
    std::filesystem::create_directories(root + "/documents");
    // Splits the two paths: new files are written below documents/, while the library still scans
    // the resource root.
    FileMgr::setDocumentsPath((root + "/documents/").c_str());
    EXPECT_FALSE(debugger.createNewLayer("gate", message));
    EXPECT_NE(message.find("does not find"), std::string::npos) << message;
    // The answer is false although the file was written, so a failed call does not mean that
    // nothing is on disk.
    EXPECT_TRUE(std::filesystem::exists(root + "/documents/lib/gate.ld"));
    EXPECT_EQ(world.lds->findLoaded(djb2Hash("gate")), nullptr);
}

TEST_F(EntityLibraries, EveryWindowDraws) {
    writeFile(lib("wall.ld"), "{ \"Tags\": [\"Solid\"], \"Components\": { \"ArmorCpt\": { \"hp\": 7 } } }");
    writeFile(lib("crate.gd"), "GD = { components = { { __type__ = \"ArmorCptGD\", hp = 3 } } }\n");
    LibraryWorld world;
    ASSERT_TRUE(world.lds->loadAll());
    ASSERT_TRUE(world.gds->loadAll());
    // Gives the scheduler one finished step before the systems window is drawn.
    world.getScheduler().beginStep("Move", nullptr, 1);
    world.getScheduler().endStep();
    // Declared before the debugger, so the context exists while windows are drawn and is destroyed
    // after the debugger.
    KestoTest::ImGuiTestContext imgui;
    EntityDebugger debugger(&world);
    Entity* e = world.createEntity();
    world.gds->findLoaded(djb2Hash("crate"))->applyTo(e);
    // Listed by hand without applying the layer, so the inspector has a layer as well as a
    // template to show for this entity.
    e->getLDs().push_back(djb2Hash("wall"));
    e->addTag(kSolid, true);
    debugger.templatesOpen = debugger.layersOpen = debugger.systemsOpen = debugger.filtersOpen = true;
    debugger.chooseTemplate("crate");
    debugger.chooseLayer("wall");
    // Frame 0 draws with nothing selected, frames 1 and 2 with the entity selected, so both states
    // of the inspector are drawn.
    for (int frame = 0; frame < 3; ++frame) {
        if (frame == 1) debugger.select(e);
        imgui.beginFrame();
        debugger.update();
        imgui.endFrame();
    }
    EXPECT_EQ(debugger.getLabels().size(), 1u);
    EXPECT_EQ(debugger.getLabels()[0].text, "crate 0");
    EXPECT_FALSE(debugger.isLayerModified()) << "drawing alone changes nothing";
    // The compact inspector view is read-only.
    imgui.beginFrame();
    ImGui::Begin("compact");
    EXPECT_FALSE(EntityInspector::drawInspector(e, EntityInspector::kCompact | 0xFF));
    ImGui::End();
    imgui.endFrame();
    world.destroyEntity(e);
}

} // namespace
