/*
 * Checks how an EntityMgr hands out, announces, destroys and reuses entity records, and how a
 * Dependency tree finds and deletes its children. The fixture owns a TestWorld with two filters,
 * one without rules and one requiring PosCpt, whose callbacks log notices in vectors that the
 * tests compare. Component life-cycle calls land in the shared calls() record, which a test clears
 * again before a step whose calls it measures. The dependency tests need no world: their nodes log
 * their own deletion.
 */
#include "EcsTestTypes.h"

#include "engine/ecs/EntityDataManager.h"
#include "engine/ecs/EntityLD.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace EcsTest;

namespace {

class EntityMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The record is a static shared by the whole test program, so whatever earlier tests left
        // in it is dropped first.
        calls().clear();
        all = world.getFilterMgr().createFilter("all", 3);
        all->onAdded = [this](Entity*, const EntityFilter::CallbackInfos& i) { added.push_back(i.kind); };
        all->onRemoved = [this](Entity*, const EntityFilter::CallbackInfos& i) { removed.push_back(i.kind); };
        pos = world.getFilterMgr().createFilter("pos", 0);
        pos->addRequiredComponent(Component<PosCpt>::GetTypeId());
        // Keeps the value and not the kind, because a full recheck is recognised by the value
        // kNoComponentType.
        pos->onAdded = [this](Entity*, const EntityFilter::CallbackInfos& i) { posInfos.push_back(i.value); };
    }
    EntityMgr& mgr() { return world.getEntityMgr(); }

    TestWorld world;
    EntityFilter* all = nullptr;
    EntityFilter* pos = nullptr;
    std::vector<int32_t> added, removed;
    std::vector<int64_t> posInfos;
};

// A chunk holds 64 records, so the 65th entity brings a second one: 2 * 64 = 128 records, less 65
// in use, leaves 63 free.
TEST_F(EntityMgrTest, FirstCreationGrowsSixtyFourRecordsAndTheSixtyFifthAnother) {
    EXPECT_EQ(mgr().getPool().chunkCount(), 0u);
    std::vector<Entity*> entities;
    for (int i = 0; i < 65; ++i) entities.push_back(mgr().createEmptyEntity(false, true));
    EXPECT_EQ(mgr().getPool().chunkCount(), 2u);
    EXPECT_EQ(mgr().getPool().freeCount(), 63u);
    EXPECT_EQ(mgr().getLiveCount(), 65u);
    EXPECT_EQ(static_cast<void*>(entities[0]), mgr().getPool().chunk(0));
    // A fresh chunk is handed out in address order, so the second entity sits right after the
    // first.
    EXPECT_EQ(static_cast<void*>(entities[1]), static_cast<void*>(entities[0] + 1));
    EXPECT_EQ(all->size(), 65u);
    EXPECT_EQ(added, std::vector<int32_t>(65, EntityFilter::CallbackInfos::kCreatedOrDestroyed));
}

TEST_F(EntityMgrTest, DestroyedRecordIsDanglingUntilReusedLastInFirstOut) {
    Entity* a = mgr().createEmptyEntity(false, true);
    Entity* b = mgr().createEmptyEntity(false, true);
    b->addComponent<PosCpt>();
    b->addComponent<VelCpt>();
    calls().clear();
    mgr().destroyEntity(a, true);
    mgr().destroyEntity(b, true);
    // A destroyed pool entity can still be asked this because its record stays in the chunk; a
    // heap entity could not.
    EXPECT_TRUE(a->isDangling());
    EXPECT_TRUE(b->isDangling());
    EXPECT_EQ(calls().order,
              (std::vector<std::string>{"PosCpt:onDestroy", "PosCpt:dtor", "VelCpt:onDestroy", "VelCpt:dtor"}));
    EXPECT_EQ(removed, (std::vector<int32_t>{2, 2}));
    EXPECT_TRUE(all->getJustAdded().empty());
    EXPECT_TRUE(all->getJustRemoved().empty());
    Entity* c = mgr().createEmptyEntity(false, true);
    // a was freed first and b last, so the free list yields b, while a's record stays dangling.
    EXPECT_EQ(c, b);
    EXPECT_FALSE(c->isDangling());
    EXPECT_TRUE(a->isDangling());
    EXPECT_TRUE(c->getComponents().empty());
}

TEST_F(EntityMgrTest, DestroyingTwiceIsReportedAndIgnored) {
    Entity* a = mgr().createEmptyEntity(false, true);
    Entity* h = mgr().createEmptyEntity(true, true);
    mgr().destroyEntity(a, true);
    mgr().destroyEntity(h, true);
    testing::internal::CaptureStdout();
    // By now a is a free record and h points to freed memory, so the manager has to recognise h
    // without reading through it.
    mgr().destroyEntity(a, true);
    mgr().destroyEntity(h, true);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("destroyed twice"), std::string::npos);
    // All 64 records of the one chunk are back exactly once. A count of 65 would mean that a was
    // put on the free list twice, and two later entities could then share its record.
    EXPECT_EQ(mgr().getPool().freeCount(), 64u);
    EXPECT_EQ(removed.size(), 1u);
}

TEST_F(EntityMgrTest, OutOfContextEntityIsNeverAnnouncedCountedOrDestroyedByDestroyAll) {
    Entity* h = mgr().createEmptyEntity(true, true);
    EXPECT_TRUE(h->isOutOfContext());
    EXPECT_EQ(mgr().getLiveCount(), 0u);
    EXPECT_TRUE(added.empty());
    mgr().createEmptyEntity(false, true);
    mgr().destroyAllEntities();
    EXPECT_EQ(mgr().getLiveCount(), 0u);
    // Destroy-all passes over h, so an out-of-context entity has to be destroyed explicitly, as
    // below.
    EXPECT_TRUE(mgr().isLive(h));
    EXPECT_FALSE(h->isDangling());
    mgr().destroyEntity(h, true);
    EXPECT_FALSE(mgr().isLive(h));
}

TEST_F(EntityMgrTest, DestroyAllOnAnEmptyWorldDoesNothing) {
    mgr().destroyAllEntities();
    EXPECT_EQ(mgr().getPool().chunkCount(), 0u);
    EXPECT_TRUE(removed.empty());
}

// Destroy-all walks the records in order and destroys each one as destroyEntity does: the filters
// hear of it first, then its components go in type order. An entity a callback destroys ahead of
// its turn is not destroyed again, one a callback creates is destroyed too, and the free list ends
// with the last destroyed record on top.
TEST_F(EntityMgrTest, DestroyAllGoesInRecordOrderAsDestroyEntityDoes) {
    std::vector<Entity*> e;
    // Seventy entities span two chunks, 64 and 6, so the walk has to cross from one to the next.
    for (int i = 0; i < 70; ++i) e.push_back(mgr().createEmptyEntity(false, true));
    // Added in the reverse of type order, so the PosCpt-first sequence expected below cannot come
    // from insertion order.
    e[3]->addComponent<VelCpt>();
    e[3]->addComponent<PosCpt>();
    std::vector<Entity*> order;
    Entity* spawned = nullptr;
    all->onRemoved = [&](Entity* x, const EntityFilter::CallbackInfos& i) {
        order.push_back(x);
        removed.push_back(i.kind);
        // Puts the filter notice in the same log as the component calls, so that their relative
        // order can be compared.
        if (x == e[3]) calls().order.push_back("removed");
        if (x == e[5]) mgr().destroyEntity(e[66], true);
        // e[69] is still in use during its own notice, so the new entity takes the top of the free
        // list, e[68], a record the walk has already passed. Destroy-all therefore cannot stop
        // after a single pass over the records.
        if (x == e[69] && !spawned) spawned = mgr().createEmptyEntity(false, true);
    };
    calls().clear();
    mgr().destroyAllEntities();

    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned, e[68]); // the record freed last when it was created
    std::vector<Entity*> expected;
    for (int i = 0; i < 70; ++i) {
        // e[66] is destroyed inside the notice for e[5], so it is listed right after it and not at
        // its own place.
        if (i == 66) continue;
        expected.push_back(e[i]);
        if (i == 5) expected.push_back(e[66]);
    }
    expected.push_back(spawned);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(removed, std::vector<int32_t>(71, EntityFilter::CallbackInfos::kCreatedOrDestroyed));
    EXPECT_EQ(calls().order,
              (std::vector<std::string>{"removed", "PosCpt:onDestroy", "PosCpt:dtor", "VelCpt:onDestroy", "VelCpt:dtor"}));
    EXPECT_EQ(mgr().getLiveCount(), 0u);
    EXPECT_EQ(all->size(), 0u);
    EXPECT_TRUE(all->getJustAdded().empty());
    EXPECT_TRUE(all->getJustRemoved().empty());
    for (Entity* x : e) EXPECT_TRUE(x->isDangling());
    // The callback refers to locals of this test, while the world belongs to the fixture and
    // outlives them; a later removal notice would reach dead variables.
    all->onRemoved = nullptr;
    // e[69] was freed before the spawned entity in e[68], so the list gives e[68] first and e[69]
    // second.
    EXPECT_EQ(mgr().createEmptyEntity(false, true), e[68]);
    EXPECT_EQ(mgr().createEmptyEntity(false, true), e[69]);
}

// The loop reads the component lists of entities further down the list while earlier ones are
// destroyed: a heap entity destroyed before its turn is freed memory, and must not be read.
TEST_F(EntityMgrTest, FetchingAheadVisitsTheListInOrderWhileEntitiesAheadAreDestroyed) {
    std::vector<Entity*> list;
    for (int i = 0; i < 240; ++i) {
        // One entity in six is out of context and on the heap: 40 of the 240, leaving 200 in the
        // pool. Only those 200 send the removal notices counted at the end.
        Entity* e = mgr().createEmptyEntity(i % 6 == 5, true);
        e->addComponent<PosCpt>();
        e->addComponent<VelCpt>();
        list.push_back(e);
    }
    std::mt19937 random(7);
    std::shuffle(list.begin(), list.end(), random);
    // One position further than kFetchComponents, so the entity destroyed early still lies beyond
    // that distance.
    const size_t ahead = EntityMgr::kFetchComponents + 1;
    std::vector<Entity*> visited;
    size_t skipped = 0, destroyedAhead = 0, heapDestroyedAhead = 0;
    mgr().forEachFetchingAhead(list, [&](Entity* e) {
        visited.push_back(e);
        // The pointer may refer to freed memory, so the manager is asked about it before anything
        // is read through it.
        if (!mgr().isLive(e)) {
            ++skipped;
            return;
        }
        mgr().destroyEntity(e, true);
        // Visits follow list order, so their count gives the index of e. Different indices hit
        // different entities ahead, and each of those is later skipped once, which is why the two
        // counts must match.
        const size_t i = visited.size() - 1;
        if (i % 3 == 0 && i + ahead < list.size()) {
            heapDestroyedAhead += list[i + ahead]->isOutOfContext() ? 1 : 0;
            mgr().destroyEntity(list[i + ahead], true);
            ++destroyedAhead;
        }
    });
    EXPECT_EQ(visited, list);
    EXPECT_GT(heapDestroyedAhead, 2u);
    EXPECT_EQ(skipped, destroyedAhead);
    EXPECT_EQ(mgr().getLiveCount(), 0u);
    for (Entity* e : list) EXPECT_FALSE(mgr().isLive(e));
    EXPECT_EQ(removed.size(), 200u);
}

TEST_F(EntityMgrTest, CreateFromPrototypeSendsOneCreationAndOneFullRecheck) {
    Entity* proto = mgr().createEmptyEntity(true, false);
    proto->addComponent<PosCpt>()->value = 5;
    proto->addComponent<VelCpt>();
    proto->addComponent<MarkCpt>();
    Entity* e = mgr().createEntityFrom(*proto, false, true);
    EXPECT_EQ(e->getComponents().size(), 3u);
    EXPECT_EQ(e->getComponent<PosCpt>()->value, 5);
    EXPECT_EQ(added, (std::vector<int32_t>{2}));
    // One notice without a component type stands for the whole copy; adding the three components
    // one by one must not trigger checks of its own.
    EXPECT_EQ(posInfos, (std::vector<int64_t>{int64_t(kNoComponentType)}));
    mgr().destroyEntity(proto, false);
}

TEST_F(EntityMgrTest, EntityFromLayerListsExactlyThatLayer) {
    auto* layers = world.getOrCreateChild<EntityDataManager<EntityLD>>(std::string(), &mgr());
    Entity* proto = mgr().createEmptyEntity(true, false);
    proto->addComponent<PosCpt>()->value = 9;
    proto->getLDs().push_back(djb2Hash("base"));
    proto->getLDs().push_back(djb2Hash("middle"));
    const uint32_t hash = djb2Hash("door");
    layers->findOrInsertRecord(hash).loaded = new EntityLD(proto);
    Entity* e = mgr().createEntityFromLD(&hash, false, true);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->getLDs().size(), 1u);
    // The prototype lists "base" and "middle", but the new entity carries only the layer it was
    // asked for.
    EXPECT_EQ(e->getLDs()[0], hash);
    EXPECT_EQ(e->getComponent<PosCpt>()->value, 9);
    EXPECT_EQ(posInfos.size(), 1u);

    const uint32_t missing = djb2Hash("nowhere");
    testing::internal::CaptureStdout();
    EXPECT_EQ(mgr().createEntityFromLD(&missing, false, true), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("is not loaded"), std::string::npos);
    mgr().destroyEntity(proto, false);
}

// --- Service locator ------------------------------------------------------------------------

std::vector<std::string>& deletions() {
    static std::vector<std::string> d;
    return d;
}

// Each N makes a separate type with its own type id, which matters because a parent keeps one
// child per type.
template <int N>
class Node : public Dependency {
public:
    explicit Node(Dependency* parent) : Dependency(Private::DependencyTypeIdGenerator<Node<N>>::GetId(), parent) {}
    ~Node() override { deletions().push_back("node" + std::to_string(N)); }
};

TEST(DependencyTest, LookupWalksUpToTheRoot) {
    Dependency root(Private::DependencyTypeIdGenerator<Dependency>::GetId(), nullptr);
    auto* service = root.getOrCreateChild<Node<1>>();
    auto* child = root.getOrCreateChild<Node<2>>();
    auto* leaf = child->getOrCreateChild<Node<3>>();
    // The search looks among the children at each level on the way up: leaf, then child, then
    // root, where Node<1> is found as a sibling of child.
    EXPECT_EQ(leaf->find<Node<1>>(), service);
    EXPECT_EQ(child->find<Node<3>>(), leaf);
    // Node<4> was never created, and a lookup must not create it.
    EXPECT_EQ(leaf->find<Node<4>>(), nullptr);
    EXPECT_EQ(root.getOrCreateChild<Node<1>>(), service);
    EXPECT_EQ(root.getChildren().size(), 2u);
}

TEST(DependencyTest, DeletionGoesDeepestFirst) {
    deletions().clear();
    {
        // The inner scope destroys the root before the log is read; the root is a plain Dependency
        // and logs nothing itself.
        Dependency root(Private::DependencyTypeIdGenerator<Dependency>::GetId(), nullptr);
        auto* child = root.getOrCreateChild<Node<5>>();
        auto* grandchild = child->getOrCreateChild<Node<6>>();
        grandchild->getOrCreateChild<Node<7>>();
    }
    EXPECT_EQ(deletions(), (std::vector<std::string>{"node7", "node6", "node5"}));
}

// Recurses at compile time because each child needs its own type: N = 40 adds Node<140> first and
// Node<101> last, and N = 0 ends it.
template <int N>
void addNodes(Dependency& root) {
    if constexpr (N > 0) {
        root.getOrCreateChild<Node<100 + N>>();
        addNodes<N - 1>(root);
    }
}

TEST(DependencyTest, MoreThanThirtyTwoChildrenAreAllKept) {
    deletions().clear();
    {
        Dependency root(Private::DependencyTypeIdGenerator<Dependency>::GetId(), nullptr);
        addNodes<40>(root);
        EXPECT_EQ(root.getChildren().size(), 40u);
        EXPECT_NE(root.find<Node<101>>(), nullptr);
        EXPECT_NE(root.find<Node<140>>(), nullptr);
    }
    EXPECT_EQ(deletions().size(), 40u);
}

} // namespace
