/*
 * Checks how uses and loads are counted in the plain and the thread-safe memory managers, how
 * resources get their ids, and how a factory creates and finds them by name. The first load and
 * the last unload reach the resource, and dropping the last use deletes it. The test resource
 * therefore counts into integers kept outside itself, which can be read after its death. Drops
 * that are queued or made inside a defer bracket change no count until they are applied.
 */
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceFactory.h"
#include "engine/resources/ResourceMemMgr.h"
#include "engine/core/hash/HashedName.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace Kesto;

namespace {
struct Counted : Resource {
    int* loads;
    int* unloads;
    int* deaths;
    std::string name;
    Counted(int* l, int* u, int* d, std::string n = "") : loads(l), unloads(u), deaths(d), name(std::move(n)) {}
    ~Counted() override { ++*deaths; }
    void load() override { ++*loads; }
    void unload() override { ++*unloads; }
    // An unnamed resource falls back to the base name, which holds its address; a given name is
    // what the factory finds it by, through its hash.
    std::string getDebugName() const override { return name.empty() ? Resource::getDebugName() : name; }
};
} // namespace

// The counting cases as a table: each row is a sequence of operations and the expected counts.
TEST(DefaultResourceMemMgr, CountingTable) {
    // In "uullrr" two loads call load() once and the second r calls unload(), while both uses
    // remain, so nothing dies. In "ulxx" the first x drops the last use and deletes the resource
    // while it is loaded, without unload().
    struct Row {
        const char* ops; // u use, x unuse, l load, r unload
        int loads, unloads, deaths;
    } rows[] = {
        {"uulrxx", 1, 1, 1},
        {"ul", 1, 0, 0},
        {"ulrx", 1, 1, 1},
        {"uullrr", 1, 1, 0},
        {"ux", 0, 0, 1},
        {"uux", 0, 0, 0},
        {"ulxx", 1, 0, 1},
    };
    for (const Row& row : rows) {
        DefaultResourceMemMgr mgr;
        int loads = 0, unloads = 0, deaths = 0;
        auto* r = new Counted(&loads, &unloads, &deaths);
        bool deleted = false;
        testing::internal::CaptureStdout();
        for (const char* op = row.ops; *op; ++op) {
            // r dangles once its last use is dropped, so the rest of the row is skipped, as with
            // the second x of "ulxx".
            if (deleted) break;
            switch (*op) {
            case 'u': mgr.use(r); break;
            case 'x':
                mgr.unuse(r);
                deleted = deaths > 0;
                break;
            case 'l': mgr.load(r); break;
            case 'r': mgr.unload(r); break;
            }
        }
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(loads, row.loads) << row.ops;
        EXPECT_EQ(unloads, row.unloads) << row.ops;
        EXPECT_EQ(deaths, row.deaths) << row.ops;
        if (!deaths) {
            while (mgr.uses(r) > 0) mgr.unuse(r);
            // Reads deaths again: if the loop above dropped the last use, the manager has deleted
            // r already and a second delete would be an error.
            if (!deaths) delete r;
        }
    }
}

TEST(DefaultResourceMemMgr, UnuseLaterThenUseCancels) {
    DefaultResourceMemMgr mgr;
    int loads = 0, unloads = 0, deaths = 0;
    auto* r = new Counted(&loads, &unloads, &deaths);
    mgr.use(r);
    mgr.unuseLater(r);
    mgr.use(r); // applies the queued unuse at once: 1 -> 2 -> 1
    EXPECT_EQ(mgr.uses(r), 1);
    EXPECT_EQ(mgr.getDeferredCount(), 0u);
    mgr.flushDeferredUnuses();
    EXPECT_EQ(deaths, 0);
    mgr.unuseLater(r);
    mgr.flushDeferredUnuses();
    EXPECT_EQ(deaths, 1);
}

TEST(DefaultResourceMemMgr, FlushAppliesInOrder) {
    DefaultResourceMemMgr mgr;
    mgr.flushDeferredUnuses(); // empty: nothing
    int l = 0, u = 0, d = 0;
    auto* r = new Counted(&l, &u, &d);
    for (int i = 0; i < 3; ++i) mgr.use(r);
    // The same resource is queued three times and the entries are not merged: the count goes 3, 2,
    // 1, 0. One merged entry would leave it at 2 and d at 0.
    for (int i = 0; i < 3; ++i) mgr.unuseLater(r);
    mgr.flushDeferredUnuses();
    EXPECT_EQ(d, 1);
}

TEST(ResourceMemMgrs, UnknownOrReleasedIsANoOpWithALogLine) {
    DefaultResourceMemMgr plain;
    ThreadSafeResourceMemMgr safe;
    int l = 0, u = 0, d = 0;
    Counted stranger(&l, &u, &d);
    testing::internal::CaptureStdout();
    plain.unuse(&stranger);
    plain.unload(&stranger);
    safe.unuse(&stranger);
    safe.unload(&stranger);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("has no use here; ignored"), std::string::npos);
    EXPECT_NE(out.find("has no load here; ignored"), std::string::npos);
    EXPECT_EQ(plain.uses(&stranger), 0);
    EXPECT_EQ(safe.uses(&stranger), 0);
    EXPECT_EQ(safe.loads(&stranger), 0);
    EXPECT_EQ(plain.getRecordCount(), 0u);
    EXPECT_EQ(safe.getRecordCount(), 0u);
    auto* r = new Counted(&l, &u, &d);
    // This use keeps r alive after its loads fall to 0, so the second unload below still gets a
    // valid pointer.
    safe.use(r);
    safe.load(r);
    safe.unload(r);
    testing::internal::CaptureStdout();
    safe.unload(r); // already released
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ignored"), std::string::npos);
    EXPECT_EQ(safe.loads(r), 0);
    safe.unuse(r);
    EXPECT_EQ(d, 1);
}

TEST(ThreadSafeResourceMemMgr, CountsAndDefault) {
    ThreadSafeResourceMemMgr mgr;
    int l = 0, u = 0, d = 0;
    auto* r = new Counted(&l, &u, &d);
    mgr.use(r);
    mgr.use(r);
    mgr.load(r);
    mgr.unload(r);
    EXPECT_EQ(l, 1);
    EXPECT_EQ(u, 1);
    mgr.unuse(r);
    EXPECT_EQ(d, 0);
    mgr.unuse(r);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(ThreadSafeResourceMemMgr::getDefault(), ThreadSafeResourceMemMgr::getDefault());
}

TEST(Resource, DebugNameAndIds) {
    int l = 0, u = 0, d = 0;
    Counted r(&l, &u, &d);
    char expected[64];
    std::snprintf(expected, sizeof expected, "Resource %p", static_cast<void*>(&r));
    EXPECT_EQ(r.getDebugName(), expected);
    EXPECT_EQ(r.getId(), djb2Hash(expected));
    EXPECT_STREQ(lookupHashedName(r.getId()), expected);
    struct P : PathBasedResource {
        void load() override {}
        void unload() override {}
    } p;
    // The id ignores case and the kind of slash, so this path and "GFX/title.png" share one, while
    // the debug name keeps the spelling given here.
    p.setPath("Gfx\\Title.PNG");
    EXPECT_EQ(p.getId(), hashPathName("gfx/title.png"));
    EXPECT_EQ(p.getId(), PathBasedResource::hashPath("GFX/title.png"));
    EXPECT_EQ(p.getDebugName(), "Gfx\\Title.PNG");
}

TEST(Resource, Policies) {
    int l = 0, u = 0, d = 0;
    auto* owned = new Counted(&l, &u, &d);
    Resource::unuseByPolicy(owned, kPolicyDirect);
    EXPECT_EQ(d, 0);
    Resource::loadByPolicy(owned, kPolicyOwned);
    EXPECT_EQ(l, 1);
    Resource::unuseByPolicy(owned, kPolicyOwned);
    EXPECT_EQ(d, 1);
    auto* shared = new Counted(&l, &u, &d);
    // No manager was set on shared, so the call falls back to the default one and counts there.
    // Further down the unload has to come before the unuse, which drops the one use and deletes
    // the object.
    Resource::loadByPolicy(shared, kPolicySharedOrDefault);
    EXPECT_EQ(shared->getMemMgr(), ThreadSafeResourceMemMgr::getDefault());
    EXPECT_EQ(ThreadSafeResourceMemMgr::getDefault()->loads(shared), 1);
    Resource::useByPolicy(shared, kPolicySharedOrDefault);
    Resource::unloadByPolicy(shared, kPolicySharedOrDefault);
    Resource::unuseByPolicy(shared, kPolicySharedOrDefault);
    EXPECT_EQ(d, 2);
}

// ---- factories ----

namespace {
// The resources made here hold pointers to the factory's own counters, so the factory must outlive
// them.
struct Factory : AbstractResourceFactory {
    int created = 0;
    int loads = 0, unloads = 0, deaths = 0;
    Resource* create(const std::string& name) override {
        ++created;
        return new Counted(&loads, &unloads, &deaths, name);
    }
};
} // namespace

TEST(ResourceFactory, CasesTable) {
    Factory f;
    Resource* a = f.get("boom");
    EXPECT_EQ(f.get("boom"), a);
    EXPECT_EQ(f.created, 1);
    EXPECT_EQ(f.getUses(djb2Hash("boom")), 2);
    EXPECT_EQ(f.find(djb2Hash("boom")), a);
    f.unuse(std::string("boom"));
    f.unuse(std::string("boom"));
    EXPECT_EQ(f.deaths, 1);
    EXPECT_EQ(f.find(djb2Hash("boom")), nullptr);
    // The record went with its last use, so the same name now creates a second object instead of
    // returning the old pointer.
    f.get("boom");
    EXPECT_EQ(f.created, 2);
    f.unuse(std::string("boom"));

    // A resource given with use is found by the hash of its debug name.
    auto* given = new Counted(&f.loads, &f.unloads, &f.deaths, "given");
    f.use(given);
    EXPECT_EQ(f.find(djb2Hash("given")), given);
    f.unuse(given);
}

TEST(ResourceFactory, DeferAppliesUnloadsBeforeUnuses) {
    Factory f;
    Resource* r = f.get("music");
    f.load(std::string("music"));
    f.beginDefer();
    // Both drops are queued and the counts stay at 1. The replay takes the unload first; with the
    // unuse first the resource would be deleted while still loaded.
    f.unload(std::string("music"));
    f.unuse(std::string("music"));
    EXPECT_EQ(f.getUses(djb2Hash("music")), 1);
    EXPECT_EQ(f.getLoads(djb2Hash("music")), 1);
    EXPECT_EQ(f.unloads, 0);
    f.endDefer();
    EXPECT_EQ(f.unloads, 1);
    EXPECT_EQ(f.deaths, 1);
    EXPECT_EQ(f.getRecordCount(), 0u);
    (void)r;
}

TEST(ResourceFactory, TakenAgainDuringDeferSurvives) {
    Factory f;
    f.get("a");
    f.get("b");
    f.beginDefer();
    f.unuse(std::string("a"));
    f.unuse(std::string("b"));
    // a goes from 1 to 2 uses, and the replay of its queued unuse brings it back to 1; b goes from
    // 1 to 0 and dies.
    f.get("a");
    f.endDefer();
    EXPECT_EQ(f.deaths, 1); // b only
    EXPECT_NE(f.find(djb2Hash("a")), nullptr);
    f.unuse(std::string("a"));
}

TEST(ResourceFactory, GetCancelsADeferredUnuse) {
    Factory f;
    Resource* r = f.get("sfx");
    f.unuseLater(r);
    EXPECT_EQ(f.get("sfx"), r);
    EXPECT_EQ(f.getDeferredCount(), 0u);
    f.flushDeferredUnuses();
    EXPECT_EQ(f.deaths, 0);
    EXPECT_EQ(f.getUses(djb2Hash("sfx")), 1);
    f.unuse(r);
}

TEST(ResourceFactory, UpdateKeyMovesTheRecord) {
    Factory f;
    auto* r = static_cast<Counted*>(f.get("old name"));
    r->name = "new name";
    // Changing the name does not move the record, which stays under the old hash until this call;
    // the unuse below then works with the new key.
    r->updateFactoryKey();
    EXPECT_EQ(f.find(djb2Hash("old name")), nullptr);
    EXPECT_EQ(f.find(djb2Hash("new name")), r);
    f.unuse(r);
    EXPECT_EQ(f.deaths, 1);
}

TEST(ResourceFactory, DroppingAnUnknownNameIsANoOp) {
    Factory f;
    testing::internal::CaptureStdout();
    f.unuse(std::string("never"));
    f.unload(std::string("never"));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ignored"), std::string::npos);
    EXPECT_EQ(f.getUses(djb2Hash("never")), 0);
}
