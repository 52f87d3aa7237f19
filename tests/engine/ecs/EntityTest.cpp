/*
 * Checks what an Entity does to its components, tags and layers, and which changes reach the
 * world's filters; later tests cover component definitions and the registry. The fixture installs
 * filters for tag 5, PosCpt and VelCpt, and their callbacks count or log notices. Tests act on
 * entities with the notify argument on or off, then compare those notices with the life-cycle
 * counts in the shared calls() record. Setup that would blur a count is either done without
 * notices or followed by a reset of the counters.
 */
#include "EcsTestTypes.h"

#include "engine/ecs/EntityDataManager.h"
#include "engine/ecs/EntityGD.h"

#include <gtest/gtest.h>

using namespace EcsTest;

namespace {

// Counts the notices that reach the world's filters through a filter with no rules and one per type.
class EntityTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counts are static and survive from one test to the next, so they start from zero
        // here, before a test creates components.
        calls().clear();
        anyTag = world.getFilterMgr().createFilter("tags", 0);
        anyTag->addRequiredTag(5);
        posFilter = world.getFilterMgr().createFilter("pos", 0);
        posFilter->addRequiredComponent(Component<PosCpt>::GetTypeId());
        posFilter->onAdded = [this](Entity*, const EntityFilter::CallbackInfos&) { ++posAdded; };
        posFilter->onRemoved = [this](Entity*, const EntityFilter::CallbackInfos&) { ++posRemoved; };
        velFilter = world.getFilterMgr().createFilter("vel", 0);
        velFilter->addRequiredComponent(Component<VelCpt>::GetTypeId());
        velFilter->onRemoved = [this](Entity*, const EntityFilter::CallbackInfos&) { ++velRemoved; };
        // For a tag notice the value is the number of the changed bit, so the log shows which tag
        // caused it, though not whether it was added or removed.
        anyTag->onAdded = [this](Entity*, const EntityFilter::CallbackInfos& i) { tagNotices.push_back(i.value); };
        anyTag->onRemoved = [this](Entity*, const EntityFilter::CallbackInfos& i) { tagNotices.push_back(i.value); };
    }

    TestWorld world;
    EntityFilter* anyTag = nullptr;
    EntityFilter* posFilter = nullptr;
    EntityFilter* velFilter = nullptr;
    int posAdded = 0, posRemoved = 0, velRemoved = 0;
    std::vector<int64_t> tagNotices;
};

// Covers both ordinary ids and the kNoComponentType sentinel, which must go through the same
// lookup without matching anything.
TEST_F(EntityTest, EmptyEntityAnswersNullForEveryType) {
    Entity* e = world.createEntity();
    for (uint32_t id = 0; id < 8; ++id) EXPECT_EQ(e->getComponent(id), nullptr);
    EXPECT_EQ(e->getComponent(kNoComponentType), nullptr);
}

TEST_F(EntityTest, ComponentsStaySortedByTypeId) {
    Entity* e = world.createEntity();
    // Added out of id order on purpose: TestWorld registers PosCpt, MarkCpt and LaserCpt in that
    // order, so LaserCpt has to end up last.
    e->addComponent<LaserCpt>();
    e->addComponent<PosCpt>();
    e->addComponent<MarkCpt>();
    const auto& list = e->getComponents();
    ASSERT_EQ(list.size(), 3u);
    for (size_t i = 1; i < list.size(); ++i) EXPECT_LT(list[i - 1].first, list[i].first);
    // LaserCpt has its component part as its second base, so this also shows that the list points
    // to that part and not to the start of the object.
    for (const auto& [id, c] : list) {
        EXPECT_EQ(c->getTypeId(), id);
        EXPECT_EQ(c->getEntity(), e);
    }
}

// The first add constructs the component with -1, resets it to 0 and lets the definition set 1.
// The second add finds the type present and returns it as it is, so the 2 in the other definition
// is never applied.
TEST_F(EntityTest, AddTwiceGivesTheFirstComponentWithOneNotice) {
    PosCptGD first, second;
    first.start = 1;
    second.start = 2;
    Entity* e = world.createEntity();
    PosCpt* a = e->addComponent<PosCpt>(&first);
    EXPECT_EQ(a->value, 1); // reset, then the definition's initialisation
    EXPECT_EQ(calls().reset, 1);
    PosCpt* b = e->addComponent<PosCpt>(&second);
    EXPECT_EQ(a, b);
    EXPECT_EQ(b->getGD(), &first);
    EXPECT_EQ(b->value, 1);
    EXPECT_EQ(posAdded, 1);
    EXPECT_EQ(calls().reset, 1);
}

// Only the second removal finds a component: it gives one onDestroy, then the destructor, and one
// notice to the VelCpt filter.
TEST_F(EntityTest, RemovingAnAbsentTypeCallsAndSendsNothing) {
    Entity* e = world.createEntity();
    e->addComponent<VelCpt>();
    e->removeComponent<PosCpt>();
    EXPECT_EQ(calls().onDestroy, 0);
    EXPECT_EQ(posRemoved, 0);
    e->removeComponent<VelCpt>();
    EXPECT_EQ(calls().order, (std::vector<std::string>{"VelCpt:onDestroy", "VelCpt:dtor"}));
    EXPECT_EQ(velRemoved, 1);
}

TEST_F(EntityTest, OutOfContextEntityNeverReachesTheFilters) {
    Entity* e = world.getEntityMgr().createEmptyEntity(true, true);
    EXPECT_TRUE(e->isOutOfContext());
    // Notices are requested on these calls, yet the out-of-context state overrides the request.
    e->addComponent<PosCpt>(nullptr, true);
    e->addTag(5, true);
    e->removeComponent<PosCpt>(true);
    // Both counters only go up, so a sum of zero means that neither moved.
    EXPECT_EQ(posAdded + posRemoved, 0);
    EXPECT_TRUE(tagNotices.empty());
    EXPECT_EQ(posFilter->size() + anyTag->size(), 0u);
    world.getEntityMgr().destroyEntity(e, true);
}

TEST_F(EntityTest, CopyKeepsExtraComponentsAndReservedBits) {
    // The source is out of context, a state that the copy must not pass on to dst, as checked
    // below.
    Entity* src = world.getEntityMgr().createEmptyEntity(true, false);
    src->addComponent<PosCpt>()->value = 11;
    src->addTag(5, false);
    src->addTag(9, false);
    src->getLDs().push_back(0xAB);
    src->setGDHash(0x1234);
    Entity* dst = world.createEntity();
    // The source has no MarkCpt, so this one must survive the copy with its value of 3.
    dst->addComponent<MarkCpt>()->value = 3;
    dst->addTag(9, false);
    // Drops earlier notices so that the log holds only what the copy sends.
    tagNotices.clear();
    dst->copyFrom(*src, true);
    EXPECT_EQ(dst->getComponent<PosCpt>()->value, 11);
    EXPECT_EQ(dst->getComponent<MarkCpt>()->value, 3);
    EXPECT_TRUE(dst->hasTag(5));
    EXPECT_FALSE(dst->isOutOfContext());
    EXPECT_FALSE(dst->isDangling());
    EXPECT_EQ(tagNotices, (std::vector<int64_t>{5})); // bit 9 did not change
    EXPECT_EQ(posAdded, 1);
    ASSERT_EQ(dst->getLDs().size(), 1u);
    EXPECT_EQ(dst->getLDs()[0], 0xABu);
    EXPECT_EQ(dst->getGDHash(), 0x1234u);
    world.getEntityMgr().destroyEntity(src, false);
}

// Source and destination are the same object here, so the layer list must be neither emptied
// before it is read nor appended to itself: two layers have to stay two, not become none or four.
TEST_F(EntityTest, CopyOntoItselfRecopiesEachComponentAndKeepsLayers) {
    Entity* e = world.createEntity();
    e->addComponent<PosCpt>()->value = 4;
    e->addComponent<VelCpt>()->value = 5;
    e->getLDs().push_back(1);
    e->getLDs().push_back(2);
    e->copyFrom(*e, true);
    EXPECT_EQ(calls().copied, 2);
    EXPECT_EQ(e->getComponent<PosCpt>()->value, 4);
    EXPECT_EQ(e->getLDs().size(), 2u);
    EXPECT_FALSE(e->getLDs().isInline());
}

TEST_F(EntityTest, UpdateComponentsAppliesOnlyToSharedTypes) {
    Entity* src = world.createEntity();
    src->addComponent<PosCpt>()->value = 1;
    src->addComponent<VelCpt>()->value = 2;
    Entity* dst = world.createEntity();
    dst->addComponent<PosCpt>();
    dst->updateComponentsFrom(*src);
    // applyFrom adds 1000 to the source value, so 1 becomes 1001; a plain copy would have left 1.
    EXPECT_EQ(dst->getComponent<PosCpt>()->value, 1001);
    // An update does not create types that dst lacks.
    EXPECT_EQ(dst->getComponent<VelCpt>(), nullptr);
    EXPECT_EQ(calls().applied, 1);
}

TEST_F(EntityTest, ClearRemovesComponentsLayersAndGameTags) {
    Entity* e = world.createEntity();
    e->addComponent<PosCpt>();
    e->addComponent<VelCpt>();
    e->addComponent<MarkCpt>();
    e->addTag(5, true);
    e->addTag(40, false);
    e->getLDs().push_back(3);
    e->setGDHash(77);
    // Reset so that only the removals made by clear() are counted.
    posRemoved = 0;
    tagNotices.clear();
    e->clear();
    EXPECT_TRUE(e->getComponents().empty());
    EXPECT_TRUE(e->getLDs().empty());
    EXPECT_EQ(e->getTags(), 0u);
    // The definition hash is the one thing set above that clear() leaves in place.
    EXPECT_EQ(e->getGDHash(), 77u);
    EXPECT_EQ(calls().onDestroy, 3);
    EXPECT_EQ(posRemoved, 1);
    EXPECT_EQ(velRemoved, 1);
    EXPECT_EQ(tagNotices, (std::vector<int64_t>{5})); // bit 40 concerns no filter
}

TEST_F(EntityTest, LayerListHoldsOneLayerInline) {
    LayerList list;
    list.push_back(7);
    // One layer fits inside the list itself; the second makes it leave the inline storage, and the
    // order is kept through that move and through the copy.
    EXPECT_TRUE(list.isInline());
    list.push_back(8);
    list.push_back(9);
    EXPECT_FALSE(list.isInline());
    LayerList copy = list;
    EXPECT_EQ(std::vector<uint32_t>(copy.begin(), copy.end()), (std::vector<uint32_t>{7, 8, 9}));
}

TEST_F(EntityTest, BadInputIsReportedAndIgnored) {
    Entity* e = world.createEntity();
    testing::internal::CaptureStdout();
    EXPECT_EQ(e->addComponent<StrayCpt>(), nullptr);
    // Tags are bits of a 64-bit word, so 63 is the highest valid number. Shifting by 64 or more is
    // undefined in C++, which is why the range has to be checked before the mask is built.
    e->addTag(64, true);
    e->removeTag(200, true);
    anyTag->addRequiredTag(64);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("is not registered"), std::string::npos);
    EXPECT_NE(out.find("tag bit 64 is out of range"), std::string::npos);
    EXPECT_NE(out.find("tag bit 200 is out of range"), std::string::npos);
    EXPECT_NE(out.find("filter tag 64 is out of range"), std::string::npos);
    EXPECT_TRUE(e->getComponents().empty());
    EXPECT_EQ(e->getTags(), 0u);
    // The filter keeps only the bit for tag 5 from the setup, 1 << 5 = 32.
    EXPECT_EQ(anyTag->getRequiredTags(), uint64_t(1) << 5);
    // The unregistered type is refused before a component is constructed, so nothing has to be
    // undone.
    EXPECT_EQ(calls().constructed, 0);
}

TEST_F(EntityTest, AddFromTemplateTakesTheTemplatesDefinition) {
    auto* library = world.getOrCreateChild<EntityDataManager<EntityGD>>(std::string(), &world.getEntityMgr());
    auto* gd = new EntityGD(library);
    auto* def = new PosCptGD();
    def->start = 42;
    gd->m_definitions.push_back(def);
    const uint32_t hash = djb2Hash("hero");
    library->findOrInsertRecord(hash).loaded = gd;

    Entity* none = world.createEntity();
    // An entity without a template has no definition to take, so the answer is null even though
    // PosCpt is registered.
    EXPECT_EQ(none->addComponentFromGD(Component<PosCpt>::GetTypeId()), nullptr);
    EXPECT_EQ(none->getGD(), nullptr);
    Entity* e = world.getEntityMgr().createEntity(false, &hash, true);
    EXPECT_EQ(e->getGD(), gd);
    // The template defines only PosCpt; a type it does not list gives null and no component.
    EXPECT_EQ(e->addComponentFromGD(Component<VelCpt>::GetTypeId()), nullptr);
    auto* pos = static_cast<PosCpt*>(e->addComponentFromGD(Component<PosCpt>::GetTypeId()));
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(pos->getGD(), def);
    // 42 comes from the template's definition, where a definition left alone would give its
    // default of 7.
    EXPECT_EQ(pos->value, 42);
    EXPECT_EQ(posAdded, 1);
}

// --- Component definitions and the registry -------------------------------------------------

class BareGD : public ComponentGDBase {};

TEST(ComponentDefinition, DefinitionThatOverridesNothingNamesNoType) {
    BareGD bare;
    EXPECT_EQ(bare.getComponentTypeId(), kNoComponentType);
    EXPECT_EQ(bare.getComponentName(), nullptr);
    EXPECT_EQ(bare.getComponentHashedName().value, 0u);
    // BareGD declares no descriptor of its own, so it reports the one inherited from its base,
    // which is the root and has no parent.
    EXPECT_STREQ(bare.getClassDesc()->name, "Kesto::ComponentGDBase");
    EXPECT_EQ(bare.getClassDesc()->parent, nullptr);
}

TEST(ComponentDefinition, ClassSetCreatesRegisteredDefinitionsByName) {
    ClassesSet* set = ComponentGDBase::getClassesSet();
    EXPECT_EQ(set, ComponentGDBase::getClassesSet());
    EXPECT_NE(set->findClass(djb2Hash("Kesto::ComponentGDBase")), nullptr);
    // Creation goes by the hash of the class name, so the class has to be registered before create
    // is called.
    set->registerClass(&PosCptGD::classDesc());
    const uint32_t hash = djb2Hash("PosCptGD");
    Reflective* made = set->create(&hash);
    ASSERT_NE(made, nullptr);
    // The cast relies on the hash naming exactly PosCptGD, since create returns only the
    // Reflective base.
    auto* def = static_cast<PosCptGD*>(made);
    EXPECT_EQ(def->start, 7);
    EXPECT_EQ(def->getComponentTypeId(), Component<PosCpt>::GetTypeId());
    EXPECT_STREQ(def->getComponentName(), "PosCpt");
    EXPECT_EQ(def->getComponentHashedName().value, djb2Hash("PosCpt"));
    delete def;
}

TEST(ComponentRegistryTest, LookupsByHashAndTypeId) {
    TestWorld world;
    ComponentRegistry& r = world.getComponentRegistry();
    EXPECT_EQ(r.findTypeIdByHash(djb2Hash("VelCpt")), Component<VelCpt>::GetTypeId());
    EXPECT_EQ(r.findTypeIdByHash(djb2Hash("NoSuchCpt")), kNoComponentType);
    EXPECT_EQ(r.findTypeIdByHash(0), kNoComponentType);
    EXPECT_STREQ(r.findNameByTypeId(Component<LaserCpt>::GetTypeId()), "LaserCpt");
    EXPECT_STREQ(r.findNameByTypeId(Component<PosCpt>::GetTypeId()), "PosCpt");
    EXPECT_STREQ(r.findNameByTypeId(0), "PosCpt"); // ids follow the order of first registration
    // Asking a type for its id is enough to give it one, but without registration it has no name
    // here.
    EXPECT_EQ(r.findNameByTypeId(Component<StrayCpt>::GetTypeId()), nullptr);
    EXPECT_STREQ(lookupHashedName(djb2Hash("MarkCpt")), "MarkCpt");
}

TEST(ComponentRegistryTest, ClearAllForgetsPoolsAndFunctions) {
    TestWorld world;
    world.createEntity()->addComponent<PosCpt>();
    // Entities go first because clearAll drops the pools and the destroy functions that their
    // components need.
    world.getEntityMgr().destroyAllEntities();
    ComponentRegistry& r = world.getComponentRegistry();
    r.clearAll();
    for (uint32_t id = 0; id < r.size(); ++id) {
        const ComponentRegistry::Record* rec = r.getRecord(id);
        EXPECT_EQ(rec->pool, nullptr);
        EXPECT_EQ(rec->create, nullptr);
        EXPECT_EQ(rec->destroy, nullptr);
    }
    EXPECT_EQ(r.nameCount(), 0u);
    // The lookup from hash to type id still answers after the names are gone, so a known id does
    // not mean that the type can be created.
    EXPECT_EQ(r.findTypeIdByHash(djb2Hash("VelCpt")), Component<VelCpt>::GetTypeId());
    testing::internal::CaptureStdout();
    // Entities can still be made; only adding the component fails, as it does for a type never
    // registered.
    EXPECT_EQ(world.createEntity()->addComponent<PosCpt>(), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("is not registered"), std::string::npos);
}

} // namespace
