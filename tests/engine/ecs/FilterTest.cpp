/*
 * Checks entity filters from outside: the tests build worlds, change entities and compare members,
 * just lists, columns and callbacks with written-out expectations. The first test is a table of
 * cases run on Ctx, which holds one filter and four entities and turns callbacks into short text
 * lines; each case prepares, forgets what that caused, acts and is compared. The other tests build
 * their own worlds for tracking flags, record reuse, column order and destruction in bulk. Changes
 * made under a lock wait for the unlock, so where a case compares matters as much as what it does.
 */
#include "EcsTestTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>

using namespace EcsTest;

namespace {

// Both numbers also appear as text in the expected logs: "-0:1:6" is an exit of entity 0 caused by
// tag 6. Change them together.
constexpr uint32_t kReqTag = 5;
constexpr uint32_t kExclTag = 6;

// A world with four entities and one tracking filter: PosCpt and tag 5 required, MarkCpt and
// tag 6 excluded. Callbacks are logged as "+i:kind:value" and "-i:kind:value".
struct Ctx {
    Ctx() {
        f = world.getFilterMgr().createTrackingFilter("under test");
        // The requirements are set before any entity exists, and a filter that requires something
        // ignores bare creation, so the four entities start outside it without a log line.
        f->addRequiredComponent(Component<PosCpt>::GetTypeId());
        f->addRequiredTag(kReqTag);
        f->addExcludedComponent(Component<MarkCpt>::GetTypeId());
        f->addExcludedTag(kExclTag);
        f->onAdded = [this](Entity* en, const EntityFilter::CallbackInfos& i) { note('+', en, i); };
        f->onRemoved = [this](Entity* en, const EntityFilter::CallbackInfos& i) { note('-', en, i); };
        for (int i = 0; i < 4; ++i) {
            e[i] = world.createEntity();
            index[e[i]] = i;
        }
    }
    ~Ctx() {
        for (Entity* h : heap) world.getEntityMgr().destroyEntity(h, false);
    }
    void note(char sign, Entity* en, const EntityFilter::CallbackInfos& i) {
        auto it = index.find(en);
        log.push_back(std::string(1, sign) + (it == index.end() ? "?" : std::to_string(it->second)) + ":" +
                      std::to_string(i.kind) + ":" + std::to_string(i.value));
    }
    // Gives entity i what the filter requires, with notices.
    void ready(int i) {
        // The tag comes first, so the component completes the match and entity 0 logs "+0:0:" and
        // PosCpt's type id; the other way round it would log "+0:1:5".
        e[i]->addTag(kReqTag, true);
        e[i]->addComponent<PosCpt>();
    }
    std::vector<int> indices(const std::vector<Entity*>& list) {
        std::vector<int> out;
        // An unknown entity shows as -1; count is asked first because index[en] would insert it as
        // 0. The result is sorted, so comparing it doesn't prove the filter's own order.
        for (Entity* en : list) out.push_back(index.count(en) ? index[en] : -1);
        std::sort(out.begin(), out.end());
        return out;
    }

    TestWorld world;
    EntityFilter* f = nullptr;
    Entity* e[4] = {};
    std::map<Entity*, int> index;
    std::vector<Entity*> heap;
    std::vector<std::string> log;
};

std::string P() { return std::to_string(Component<PosCpt>::GetTypeId()); }
std::string V() { return std::to_string(Component<VelCpt>::GetTypeId()); }
std::string M() { return std::to_string(Component<MarkCpt>::GetTypeId()); }
std::string L() { return std::to_string(Component<LaserCpt>::GetTypeId()); }

struct FilterCase {
    const char* name;
    std::function<void(Ctx&)> before; // its callbacks and just lists are forgotten
    std::function<void(Ctx&)> act;
    std::vector<int> members, justAdded, justRemoved;
    std::vector<std::string> log;
};

TEST(EntityFilterTest, EdgeCases) {
    const std::vector<FilterCase> cases = {
        {"required component and tag enter", nullptr, [](Ctx& c) { c.ready(0); }, {0}, {0}, {}, {"+0:0:" + P()}},
        {"excluded component added takes the entity out at once", [](Ctx& c) { c.ready(0); }, [](Ctx& c) { c.e[0]->addComponent<MarkCpt>(); }, {}, {}, {0}, {"-0:0:" + M()}},
        {"excluded component removed lets the entity back",
         [](Ctx& c) {
             // The exit caused by MarkCpt is forgotten with the just lists before act runs. The
             // return therefore has nothing to cancel against and counts as just-added, unlike in
             // the case further down where both happen inside act.
             c.ready(0);
             c.e[0]->addComponent<MarkCpt>();
         },
         [](Ctx& c) { c.e[0]->removeComponent<MarkCpt>(); },
         {0},
         {0},
         {},
         {"+0:0:" + M()}},
        {"excluded tag takes the entity out", [](Ctx& c) { c.ready(0); }, [](Ctx& c) { c.e[0]->addTag(kExclTag, true); }, {}, {}, {0}, {"-0:1:6"}},
        {"unrelated tag and component change nothing", [](Ctx& c) { c.ready(0); }, [](Ctx& c) {
             c.e[0]->addTag(9, true);
             c.e[0]->addComponent<VelCpt>(); }, {0}, {}, {}, {}},
        {"left and back through notices ends in neither list", [](Ctx& c) { c.ready(0); }, [](Ctx& c) {
             // The exit puts entity 0 in just-removed; the return through a notice only strikes it
             // from there, so both lists end empty although both callbacks fire.
             c.e[0]->removeComponent<PosCpt>();
             c.e[0]->addComponent<PosCpt>(); }, {0}, {}, {}, {"-0:0:" + P(), "+0:0:" + P()}},
        {"back through an offer ends in just-added only", [](Ctx& c) { c.ready(0); }, [](Ctx& c) {
             // The same exit, but the component comes back silently and the filter learns of it
             // through the offer, which puts the entity in just-added and strikes it from
             // just-removed.
             c.e[0]->removeComponent<PosCpt>();
             c.e[0]->addComponent<PosCpt>(nullptr, false);
             c.world.getFilterMgr().announceEntity(c.e[0]); }, {0}, {0}, {}, {"-0:0:" + P(), "+0:0:" + P()}},
        {"destroyed entity leaves the filter and both lists", [](Ctx& c) { c.ready(1); }, [](Ctx& c) {
             // After the next two lines entity 0 is in just-added and entity 1 in just-removed.
             // Destroying them empties both lists, but only entity 0 is still a member, so only it
             // gives an exit of kind 2.
             c.ready(0);
             c.e[1]->removeComponent<PosCpt>();
             EXPECT_EQ(c.indices(c.f->getJustRemoved().items()), std::vector<int>{1});
             c.world.destroyEntity(c.e[0]);
             c.world.destroyEntity(c.e[1]); }, {}, {}, {}, {"+0:0:" + P(), "-1:0:" + P(), "-0:2:-1"}},
        {"locked: removals, then additions, then re-checks at unlock",
         [](Ctx& c) {
             // Entity 0 is a member; entity 1 meets the filter but was made ready silently; entity
             // 2 lacks only the tag. Each is set up for one of the three phases of unlock.
             c.ready(0);
             c.e[1]->addTag(kReqTag, false);
             c.e[1]->addComponent<PosCpt>(nullptr, false);
             c.e[2]->addComponent<PosCpt>();
         },
         [](Ctx& c) {
             c.f->lock();
             // The changes come in the reverse of the order in which unlock applies them: a
             // re-check for 2, an addition for 1, a removal for 0. The log must still show -0, +1,
             // +2, and the just lists stay empty because unlock doesn't fill them.
             c.e[2]->addTag(kReqTag, true);
             c.world.getFilterMgr().announceEntity(c.e[1]);
             c.e[0]->removeComponent<PosCpt>();
             EXPECT_EQ(c.indices(c.f->getEntities()), std::vector<int>{0});
             EXPECT_TRUE(c.log.empty());
             c.f->unlock();
         },
         {1, 2},
         {},
         {},
         {"-0:3:-1", "+1:3:-1", "+2:3:-1"}},
        {"entity destroyed during the walk leaves at unlock",
         [](Ctx& c) {
             c.ready(0);
             c.ready(1);
         },
         [](Ctx& c) {
             // The guard unlocks at the end of the lambda, before the loop below compares. Until
             // then the destroyed entity still counts as a member, hence size 2.
             EntityFilterLock guard(c.f);
             c.world.destroyEntity(c.e[1]);
             EXPECT_EQ(c.f->size(), 2u);
         },
         {0},
         {},
         {},
         {"-1:3:-1"}},
        {"added then removed while locked stays out", [](Ctx& c) { c.e[0]->addTag(kReqTag, false); }, [](Ctx& c) {
             EntityFilterLock guard(c.f);
             // The component completes the match and queues an addition, which its removal then
             // cancels. Entity 0 was never a member, so unlock has nothing to report.
             c.e[0]->addComponent<PosCpt>();
             c.e[0]->removeComponent<PosCpt>(); }, {}, {}, {}, {}},
        {"added while locked, then destroyed, is never added", nullptr, [](Ctx& c) {
             EntityFilterLock guard(c.f);
             c.ready(0);
             c.world.destroyEntity(c.e[0]);
         },
         {},
         {},
         {},
         {}},
        {"locking twice and unlocking once applies everything", [](Ctx& c) { c.ready(0); }, [](Ctx& c) {
             c.f->lock();
             c.f->lock();
             c.e[0]->removeComponent<PosCpt>();
             c.f->unlock();
             EXPECT_FALSE(c.f->isLocked()); }, {}, {}, {}, {"-0:3:-1"}},
        {"out-of-context entity never enters", nullptr, [](Ctx& c) {
             Entity* h = c.world.getEntityMgr().createEmptyEntity(true, true);
             // Kept so that ~Ctx destroys it. The entity meets every requirement and is even
             // offered, so only being out of context keeps it outside.
             c.heap.push_back(h);
             h->addTag(kReqTag, true);
             h->addComponent<PosCpt>();
             c.world.getFilterMgr().announceEntity(h);
         },
         {},
         {},
         {},
         {}},
        {"offer calls back once per component in type order", [](Ctx& c) {
             // Added silently and in reverse, so the expected order of the three callbacks can't
             // be the order of adding. Just-added still lists the entity once.
             c.e[0]->addTag(kReqTag, false);
             c.e[0]->addComponent<LaserCpt>(nullptr, false);
             c.e[0]->addComponent<VelCpt>(nullptr, false);
             c.e[0]->addComponent<PosCpt>(nullptr, false); }, [](Ctx& c) { c.world.getFilterMgr().announceEntity(c.e[0]); }, {0}, {0}, {}, {"+0:0:" + P(), "+0:0:" + V(), "+0:0:" + L()}},
        {"tag change of bit 64 or more does nothing", [](Ctx& c) {
             // Entity 0 meets the filter but the filter hasn't been told, so any re-test would let
             // it in. 64 + 5 is 69, which a shift taken modulo 64 would mistake for tag 5.
             c.e[0]->addTag(kReqTag, false);
             c.e[0]->addComponent<PosCpt>(nullptr, false); }, [](Ctx& c) {
             c.world.getFilterMgr().onTagChanged(c.e[0], 64);
             c.world.getFilterMgr().onTagChanged(c.e[0], 64 + kReqTag); }, {}, {}, {}, {}},
    };
    for (const FilterCase& fc : cases) {
        SCOPED_TRACE(fc.name);
        Ctx c;
        // An empty before has to be skipped, as calling an empty std::function throws. Clearing
        // the log and the just lists afterwards leaves the members that before brought in.
        if (fc.before) fc.before(c);
        c.log.clear();
        c.f->getJustAdded().clear();
        c.f->getJustRemoved().clear();
        fc.act(c);
        EXPECT_EQ(c.indices(c.f->getEntities()), fc.members);
        EXPECT_EQ(c.indices(c.f->getJustAdded().items()), fc.justAdded);
        EXPECT_EQ(c.indices(c.f->getJustRemoved().items()), fc.justRemoved);
        EXPECT_EQ(c.log, fc.log);
    }
}

TEST(EntityFilterTest, FilterWithoutRequirementsTakesEveryNewEntity) {
    TestWorld world;
    EntityFilter* f = world.getFilterMgr().createFilter("open", 0);
    f->addExcludedComponent(Component<MarkCpt>::GetTypeId());
    f->addExcludedTag(kExclTag);
    // With nothing required, creation alone lets both in; the excluded component matters only once
    // a notice makes the filter test it.
    Entity* a = world.createEntity();
    Entity* b = world.createEntity();
    EXPECT_EQ(f->size(), 2u);
    a->addComponent<MarkCpt>(nullptr, false); // silently: only a re-announcement sees it
    b->addComponent<MarkCpt>();
    EXPECT_TRUE(f->contains(a));
    EXPECT_FALSE(f->contains(b));
    world.resendAllEntities();
    EXPECT_EQ(f->size(), 0u);
}

TEST(EntityFilterTest, TrackingFlagsChooseTheKeptLists) {
    struct Row {
        uint32_t flags;
        bool keepsAdded, keepsRemoved;
    };
    // Flags 1 and 4 each keep the added list, 2 and 8 each the removed list; 3 is 1 plus 2 and
    // keeps both.
    for (const Row& row : {Row{3, true, true}, Row{4, true, false}, Row{1, true, false}, Row{8, false, true},
                           Row{2, false, true}, Row{0, false, false}}) {
        SCOPED_TRACE(row.flags);
        TestWorld world;
        EntityFilter* f = world.getFilterMgr().createFilter("tracked", row.flags);
        f->addRequiredComponent(Component<PosCpt>::GetTypeId());
        Entity* a = world.createEntity();
        Entity* b = world.createEntity();
        a->addComponent<PosCpt>();
        b->addComponent<PosCpt>();
        b->removeComponent<PosCpt>(); // entered and left
        // b's exit struck it from just-added, so where that list is kept it holds a alone.
        EXPECT_EQ(f->getJustAdded().size(), row.keepsAdded ? 1u : 0u);
        f->getJustAdded().clear();
        f->getJustRemoved().clear();
        // After the clearing a is no longer in just-added, so its exit isn't cancelled and must be
        // recorded where removals are kept.
        a->removeComponent<PosCpt>();
        EXPECT_EQ(f->getJustRemoved().size(), row.keepsRemoved ? 1u : 0u);
    }
    TestWorld world;
    EXPECT_EQ(world.getFilterMgr().createTrackingFilter("both")->getTrackingFlags(), 3u);
}

TEST(EntityFilterTest, FilterRecordsAreReusedAndDoubleDestructionReported) {
    TestWorld world;
    EntityFilterMgr& mgr = world.getFilterMgr();
    std::vector<EntityFilter*> filters;
    for (int i = 0; i < 9; ++i) filters.push_back(mgr.createFilter("f", 0));
    EXPECT_EQ(mgr.getPool().chunkCount(), 2u);
    EXPECT_EQ(mgr.getPool().bitmap().size(), 4u);
    mgr.destroyFilter(filters[3]);
    // The freed record is handed out again, so the new filter has the old one's address. A pointer
    // kept to a destroyed filter may thus come to name another.
    EXPECT_EQ(mgr.createFilter("again", 0), filters[3]);
    mgr.destroyFilter(filters[5]);
    testing::internal::CaptureStdout();
    // The second destruction of the same filter is reported on stdout, which is captured around
    // this call alone, and must not lower the count again: 9 - 1 + 1 - 1 = 8.
    mgr.destroyFilter(filters[5]);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("destroyed twice"), std::string::npos);
    EXPECT_EQ(mgr.getFilterCount(), 8u);
}

// A system that destroys an entity and creates another during its walk gets the same record back
// from the pool: at the unlock the old entity leaves and then the new one enters.
TEST(EntityFilterTest, DestroyThenCreateInsideALockReportsBoth) {
    struct Row {
        const char* name;
        bool requiresComponent;
    };
    for (const Row& row : {Row{"filter without requirements", false}, Row{"filter with a required component", true}}) {
        SCOPED_TRACE(row.name);
        TestWorld world;
        EntityFilter* f = world.getFilterMgr().createTrackingFilter("walked");
        // The two rows let the new entity in by different ways: through the creation notice when
        // nothing is required, through the component notice otherwise. Both entries must wait for
        // the unlock.
        if (row.requiresComponent) f->addRequiredComponent(Component<PosCpt>::GetTypeId());
        std::vector<std::string> log;
        std::vector<Entity*> seen;
        f->onAdded = [&](Entity* e, const EntityFilter::CallbackInfos& i) {
            log.push_back("+" + std::to_string(i.kind));
            seen.push_back(e);
        };
        f->onRemoved = [&](Entity*, const EntityFilter::CallbackInfos& i) { log.push_back("-" + std::to_string(i.kind)); };
        Entity* old = world.createEntity();
        old->addComponent<PosCpt>();
        log.clear();
        seen.clear();
        Entity* fresh = nullptr;
        {
            EntityFilterLock guard(f);
            world.destroyEntity(old);
            fresh = world.createEntity();
            fresh->addComponent<PosCpt>();
            // If the pool gave another record, the case under test wouldn't arise, so the test
            // stops here instead of passing for the wrong reason.
            ASSERT_EQ(fresh, old); // the same record
            EXPECT_TRUE(log.empty());
        }
        EXPECT_EQ(log, (std::vector<std::string>{"-3", "+3"}));
        EXPECT_EQ(seen, std::vector<Entity*>{fresh});
        EXPECT_EQ(f->getEntities(), std::vector<Entity*>{fresh});
        // Destroyed again inside a lock, the new entity leaves for good.
        log.clear();
        {
            EntityFilterLock guard(f);
            world.destroyEntity(fresh);
        }
        EXPECT_EQ(log, std::vector<std::string>{"-3"});
        EXPECT_EQ(f->size(), 0u);
    }
}

// Members that leave and come back in various orders (all of them, some, in reverse record order,
// as the free list hands destroyed records back) are walked in record order, each once, with the
// column entries of their own components, however many rounds the set's vectors are reused for.
TEST(EntityFilterTest, MembersComingBackInAnyOrderAreWalkedInRecordOrderWithTheirColumns) {
    enum class Back { Reversed,
                      Forward,
                      EveryOther };
    struct Row {
        const char* name;
        Back order;
        size_t leaving; // how many of the oldest members are destroyed and remade each round
    };
    const Row rows[] = {{"all, back reversed", Back::Reversed, 200},
                        {"all, back forward", Back::Forward, 200},
                        {"half, back reversed", Back::Reversed, 100},
                        {"every other one", Back::EveryOther, 200},
                        {"none", Back::Forward, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestWorld world;
        EntityFilter* f = world.getFilterMgr().createFilter("walked", 0);
        f->addRequiredComponent(Component<PosCpt>::GetTypeId());
        f->addRequiredComponent(Component<VelCpt>::GetTypeId());
        std::vector<Entity*> live;
        auto make = [&] {
            Entity* e = world.createEntity();
            e->addComponent<PosCpt>();
            e->addComponent<VelCpt>();
            live.push_back(e);
        };
        for (int i = 0; i < 200; ++i) make();
        f->getColumn<PosCpt>(); // the columns are kept from here on
        for (int round = 0; round < 4; ++round) {
            std::vector<Entity*> leaving;
            std::vector<Entity*> staying;
            for (size_t i = 0; i < live.size(); ++i) {
                // EveryOther ignores row.leaving and takes positions 0, 2, 4 and so on, 100 of
                // 200.
                const bool leaves = row.order == Back::EveryOther ? i % 2 == 0 : i < row.leaving;
                (leaves ? leaving : staying).push_back(live[i]);
            }
            // The free list hands back the last destroyed record first, so destroying from newest
            // to oldest brings the records back in rising order. Without the reversal the first
            // round brings them back falling; live then holds them that way, and the next round of
            // the "all" row brings them back rising.
            if (row.order == Back::Forward) std::reverse(leaving.begin(), leaving.end());
            for (Entity* e : leaving) world.destroyEntity(e);
            live = staying;
            for (size_t i = 0; i < leaving.size(); ++i) make();
            // The guard ends with the round, so the next round's destructions find the filter open
            // and are applied at once.
            EntityFilterLock guard(f);
            const std::vector<Entity*>& walked = f->getEntities();
            const EntityFilter::Column<PosCpt> positions = f->getColumn<PosCpt>();
            const EntityFilter::Column<VelCpt> velocities = f->getColumn<VelCpt>();
            ASSERT_EQ(walked.size(), live.size());
            ASSERT_EQ(positions.size(), walked.size());
            ASSERT_EQ(velocities.size(), walked.size());
            for (size_t i = 0; i < walked.size(); ++i) {
                if (i > 0) {
                    // Strictly smaller, so this also proves that no entity is walked twice.
                    ASSERT_LT(walked[i - 1]->getIndex(), walked[i]->getIndex());
                }
                ASSERT_EQ(positions[i], walked[i]->getComponent<PosCpt>());
                ASSERT_EQ(velocities[i], walked[i]->getComponent<VelCpt>());
            }
            // live is in order of creation, which differs from record order once records are
            // reused, so it is sorted before the comparison.
            std::vector<Entity*> expected = live;
            std::sort(expected.begin(), expected.end(),
                      [](const Entity* a, const Entity* b) { return a->getIndex() < b->getIndex(); });
            EXPECT_EQ(walked, expected);
        }
    }
}

// An entity built one component at a time enters when the last required component comes, not
// before, whatever the order; an excluded one keeps it out, or takes it out when it comes last.
TEST(EntityFilterTest, EntityEntersWhenItsLastRequiredComponentComes) {
    enum Add { Pos,
               Vel,
               Mark };
    struct Row {
        const char* name;
        std::vector<Add> adds;
        const char* member; // after each add: '+' a member, '-' not
    };
    const Row rows[] = {{"required ones in type order", {Pos, Vel}, "-+"},
                        {"required ones in reverse order", {Vel, Pos}, "-+"},
                        {"an excluded one first", {Mark, Pos, Vel}, "---"},
                        {"an excluded one between", {Pos, Mark, Vel}, "---"},
                        {"an excluded one after", {Vel, Pos, Mark}, "-+-"},
                        {"one required only", {Vel, Mark}, "--"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestWorld world;
        EntityFilter* f = world.getFilterMgr().createTrackingFilter("two required");
        f->addRequiredComponent(Component<PosCpt>::GetTypeId());
        f->addRequiredComponent(Component<VelCpt>::GetTypeId());
        f->addExcludedComponent(Component<MarkCpt>::GetTypeId());
        int entries = 0;
        f->onAdded = [&](Entity*, const EntityFilter::CallbackInfos&) { ++entries; };
        Entity* e = world.createEntity();
        std::string seen;
        for (Add add : row.adds) {
            if (add == Pos) e->addComponent<PosCpt>();
            if (add == Vel) e->addComponent<VelCpt>();
            if (add == Mark) e->addComponent<MarkCpt>();
            // One character per add, to be compared with row.member: for {Vel, Pos, Mark} the
            // first add gives '-', the second '+', and MarkCpt '-' again.
            seen += f->contains(e) ? '+' : '-';
        }
        EXPECT_EQ(seen, row.member);
        // No row expects more than one entry, so the count is 1 if the pattern holds a '+' and 0
        // otherwise; a second callback for the same entry would fail here.
        EXPECT_EQ(entries, std::string(row.member).find('+') == std::string::npos ? 0 : 1);
    }
}

// Destroying entities in any order takes each out of every filter at once (one exit, kind 2),
// out of the just lists too; the survivors stay in record order; a set whose members all left
// holds only the newcomers afterwards.
TEST(EntityFilterTest, DestroyedEntitiesLeaveEveryFilterWhateverTheOrder) {
    enum class Order { Oldest,
                       Newest,
                       Random,
                       All };
    for (Order order : {Order::Oldest, Order::Newest, Order::Random, Order::All}) {
        SCOPED_TRACE(static_cast<int>(order));
        TestWorld world;
        // open takes each entity at its creation and moving at its second component, so one
        // destruction has to reach filters that were entered in different ways.
        EntityFilter* open = world.getFilterMgr().createFilter("open", 1);
        EntityFilter* moving = world.getFilterMgr().createTrackingFilter("moving");
        moving->addRequiredComponent(Component<PosCpt>::GetTypeId());
        moving->addRequiredComponent(Component<VelCpt>::GetTypeId());
        std::map<Entity*, int> exits;
        moving->onRemoved = [&](Entity* e, const EntityFilter::CallbackInfos& i) {
            EXPECT_EQ(i.kind, EntityFilter::CallbackInfos::kCreatedOrDestroyed);
            ++exits[e];
        };
        std::vector<Entity*> all;
        for (int i = 0; i < 300; ++i) { // several chunks of records
            Entity* e = world.createEntity();
            e->addComponent<PosCpt>();
            e->addComponent<VelCpt>();
            all.push_back(e);
        }
        std::vector<Entity*> doomed = all;
        if (order == Order::Newest) std::reverse(doomed.begin(), doomed.end());
        if (order == Order::Random) std::shuffle(doomed.begin(), doomed.end(), std::mt19937(7));
        // The first 150 of doomed go: for Oldest the earliest made, for Newest the latest in
        // falling order, for Random a mix. All keeps the full 300 and leaves no survivors.
        if (order != Order::All) doomed.resize(150);
        for (Entity* e : doomed) world.destroyEntity(e);
        std::vector<Entity*> survivors;
        for (Entity* e : all) {
            if (std::find(doomed.begin(), doomed.end(), e) == doomed.end()) survivors.push_back(e);
        }
        // survivors keeps the order of creation, which in a new world is also record order, so it
        // is compared without sorting.
        EXPECT_EQ(open->getEntities(), survivors);
        EXPECT_EQ(open->getJustAdded().items(), survivors);
        EXPECT_EQ(moving->getEntities(), survivors);
        EXPECT_EQ(moving->getJustAdded().items(), survivors);
        // Destroyed members aren't recorded as removed, although this filter tracks removals and
        // its callback ran for each of them.
        EXPECT_TRUE(moving->getJustRemoved().empty());
        EXPECT_EQ(exits.size(), doomed.size());
        for (const auto& entry : exits) EXPECT_EQ(entry.second, 1);
        // The destroyed records come back as new entities: each set holds exactly its members.
        std::vector<Entity*> back;
        // These get no components, so open takes them and moving doesn't. After All, open holds
        // just these three.
        for (size_t i = 0; i < 3; ++i) back.push_back(world.createEntity());
        std::vector<Entity*> expected = survivors;
        expected.insert(expected.end(), back.begin(), back.end());
        // The new entities sit in reused records, whose indexes may lie below those of the
        // survivors, so appending them isn't enough.
        std::sort(expected.begin(), expected.end(),
                  [](const Entity* a, const Entity* b) { return a->getIndex() < b->getIndex(); });
        EXPECT_EQ(open->getEntities(), expected);
        EXPECT_EQ(moving->getEntities(), survivors);
    }
}

} // namespace
