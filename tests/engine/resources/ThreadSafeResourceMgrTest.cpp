/*
 * Exercises a manager that shares one object per path between threads and counts its uses and
 * loads, along with the loading thread that can do the creating and loading for it. The first
 * cases work on the calling threads; the later ones set flags that send work through the loading
 * thread's queue, where requests can be joined, cancelled or refused. Assets count into atomics
 * that outlive them and note the thread that loaded them, which shows where the work ran. Where
 * timing matters, a task waiting on a gate event is queued first and holds the loading thread
 * until the requests are in.
 */
#include "engine/resources/LoadingThread.h"
#include "engine/resources/ThreadSafeResourceMgr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace Kesto;

namespace {
// The counters are atomic because load() may run on the loading thread while the test runs on its
// own. loadThread stays 0 until load() has run.
struct Asset : PathBasedResource {
    std::atomic<int>* loads;
    std::atomic<int>* unloads;
    std::atomic<int>* deaths;
    std::atomic<uint32_t> loadThread{0};
    Asset(const char* path, std::atomic<int>* l, std::atomic<int>* u, std::atomic<int>* d) : loads(l), unloads(u), deaths(d) {
        setPath(path);
    }
    ~Asset() override { ++*deaths; }
    void load() override {
        loadThread = getCurrentThreadId();
        ++*loads;
    }
    void unload() override { ++*unloads; }
};

struct AssetMgr : ThreadSafeResourceMgrT<Asset, const char*> {
    std::atomic<int> created{0}, loads{0}, unloads{0}, deaths{0};
    std::atomic<uint32_t> createThread{0};
    Asset* create(const char* key) override {
        ++created;
        createThread = getCurrentThreadId();
        // Lets other threads run while the object is not yet published, so that they can ask for
        // the same key in mid-creation.
        std::this_thread::yield();
        return new Asset(key, &loads, &unloads, &deaths);
    }
    const char* getTypeName() override { return "Asset"; }
};
} // namespace

TEST(ThreadSafeResourceMgr, GetOrCreateTwiceCreatesOnce) {
    AssetMgr mgr;
    Asset* a = mgr.getOrCreate("gfx/A.png");
    EXPECT_EQ(mgr.getOrCreate("GFX\\a.png"), a);
    EXPECT_EQ(mgr.created.load(), 1);
    EXPECT_EQ(mgr.getUses(a->getId()), 2);
    EXPECT_EQ(a->getOwner(), &mgr);
    mgr.unuse(a);
    EXPECT_EQ(mgr.deaths.load(), 0);
    mgr.unuse(a);
    EXPECT_EQ(mgr.deaths.load(), 1);
    EXPECT_EQ(mgr.getResourceCount(), 0u);
}

TEST(ThreadSafeResourceMgr, EightThreadsTenThousandTimes) {
    AssetMgr mgr;
    constexpr int kThreads = 8;
    constexpr int kTimes = 10000;
    std::vector<Asset*> seen(kThreads, nullptr);
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    // Each thread writes just its own slot of seen, and the slots are read after the joins, so the
    // vector needs no lock.
    for (int t = 0; t < kThreads; ++t) threads.emplace_back([&, t] {
        for (int i = 0; i < kTimes; ++i) {
            Asset* a = mgr.getOrCreate("shared/key.bin");
            if (!seen[t]) seen[t] = a;
            if (a != seen[t]) ++mismatches;
        }
    });
    for (auto& th : threads) th.join();
    EXPECT_EQ(mgr.created.load(), 1);
    EXPECT_EQ(mismatches.load(), 0);
    for (Asset* a : seen) EXPECT_EQ(a, seen[0]);
    // Every call took one use, 8 * 10000 = 80000, and as many unuses are needed before the asset
    // dies.
    EXPECT_EQ(mgr.getUses(seen[0]->getId()), kThreads * kTimes);
    for (int i = 0; i < kThreads * kTimes; ++i) mgr.unuse(seen[0]);
    EXPECT_EQ(mgr.deaths.load(), 1);
}

TEST(ThreadSafeResourceMgr, LoadNowAndRelease) {
    AssetMgr mgr;
    Asset* a = mgr.getOrCreate("snd/x.ogg");
    mgr.loadNow(a);
    mgr.loadNow(a);
    EXPECT_EQ(mgr.loads.load(), 1);
    EXPECT_EQ(mgr.getLoads(a->getId()), 2);
    mgr.release(a);
    EXPECT_EQ(mgr.unloads.load(), 0);
    mgr.release(a);
    EXPECT_EQ(mgr.unloads.load(), 1);
    testing::internal::CaptureStdout();
    mgr.release(a); // already released: a no-op with a log line
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ignored"), std::string::npos);
    EXPECT_EQ(mgr.getLoads(a->getId()), 0);
    EXPECT_EQ(mgr.findLoadedAndUse(a->getId()), nullptr); // published but unloaded
    EXPECT_EQ(mgr.getUses(a->getId()), 1);
    mgr.unuse(a);
}

TEST(ThreadSafeResourceMgr, KeepAliveAndKeepLoaded) {
    AssetMgr mgr;
    mgr.setKeepLoaded(true);
    mgr.setKeepAlive(true);
    Asset* a = mgr.getOrCreate("k.bin");
    mgr.loadNow(a);
    mgr.release(a);
    EXPECT_EQ(mgr.unloads.load(), 0);
    // With keep-alive set, dropping the last use removes the record but does not delete the asset,
    // so it belongs to the test from here on and must be deleted below.
    mgr.unuse(a);
    EXPECT_EQ(mgr.getResourceCount(), 0u);
    EXPECT_EQ(mgr.deaths.load(), 0);
    delete a;
}

TEST(ThreadSafeResourceMgr, AddOfASecondObjectWithTheSameId) {
    AssetMgr mgr;
    auto* first = new Asset("same.bin", &mgr.loads, &mgr.unloads, &mgr.deaths);
    auto* second = new Asset("SAME.bin", &mgr.loads, &mgr.unloads, &mgr.deaths);
    EXPECT_EQ(ResourceMgr::addResource(&mgr, first), first);
    testing::internal::CaptureStdout();
    // Both paths fold to one id, so add hands back the first asset with one more use. The second
    // is not taken over: it has no owner and stays the test's to delete.
    EXPECT_EQ(mgr.add(second), first);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(mgr.getUses(first->getId()), 2);
    EXPECT_EQ(second->getOwner(), nullptr);
    delete second;
    mgr.unuse(first);
    mgr.unuse(first);
}

TEST(ThreadSafeResourceMgr, TwoKeysWithOneIdAreDetected) {
    AssetMgr mgr;
    // djb2("ba") == djb2("c@"): 98 * 33 + 97 == 99 * 33 + 64.
    ASSERT_EQ(PathBasedResource::hashPath("ba"), PathBasedResource::hashPath("c@"));
    Asset* a = mgr.getOrCreate("ba");
    ASSERT_NE(a, nullptr);
    testing::internal::CaptureStdout();
    // An equal id is not enough: the key is compared too, and the mismatch gives null without a
    // new use or a call of create. Returning a here would hand out the wrong asset.
    Asset* b = mgr.getOrCreate("c@");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(b, nullptr);
    EXPECT_NE(out.find("has the id"), std::string::npos);
    EXPECT_EQ(mgr.getUses(a->getId()), 1);
    EXPECT_EQ(mgr.created.load(), 1);
    mgr.unuse(a);
}

TEST(ThreadSafeResourceMgr, UnuseOfAStrangerIsANoOp) {
    AssetMgr mgr;
    std::atomic<int> l{0}, u{0}, d{0};
    Asset stranger("nobody.bin", &l, &u, &d);
    testing::internal::CaptureStdout();
    mgr.unuse(&stranger);
    mgr.release(&stranger);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("does not hold"), std::string::npos);
    EXPECT_EQ(mgr.getResourceCount(), 0u);
    Asset* a = mgr.getOrCreate("once.bin");
    mgr.unuse(a); // destroyed
    EXPECT_EQ(mgr.getUses(PathBasedResource::hashPath("once.bin")), 0);
}

TEST(ThreadSafeResourceMgr, NestedDeferBracketsReplayAtTheOutermostClose) {
    AssetMgr mgr;
    Asset* a = mgr.getOrCreate("font.ttf");
    mgr.loadNow(a);
    mgr.beginDeferRelease();
    mgr.beginDeferRelease();
    mgr.release(a);
    // Both drops are queued, so the counts stay at 1 and 1. Taking the asset again below raises
    // them to 2 and 2, and the outer close replays one release and one unuse, back to 1 and 1,
    // with no unload() on the way.
    mgr.unuse(a);
    EXPECT_EQ(mgr.getUses(a->getId()), 1);
    EXPECT_EQ(mgr.getLoads(a->getId()), 1);
    mgr.endDeferRelease();
    EXPECT_EQ(mgr.getUses(a->getId()), 1); // the inner close replays nothing
    // Taken again inside the bracket: survives the replay.
    EXPECT_EQ(mgr.getOrCreate("font.ttf"), a);
    mgr.loadNow(a);
    mgr.endDeferRelease();
    EXPECT_EQ(mgr.deaths.load(), 0);
    EXPECT_EQ(mgr.unloads.load(), 0);
    EXPECT_EQ(mgr.getUses(a->getId()), 1);
    EXPECT_EQ(mgr.getLoads(a->getId()), 1);
    mgr.release(a);
    mgr.unuse(a);
    EXPECT_EQ(mgr.deaths.load(), 1);
}

TEST(ThreadSafeResourceMgr, ListIdsAndDump) {
    AssetMgr mgr;
    uint32_t ids[4];
    EXPECT_EQ(mgr.listIds(ids, 0), 0u);
    Asset* a = mgr.getOrCreate("one");
    Asset* b = mgr.getOrCreate("two");
    EXPECT_EQ(mgr.listIds(ids, 4), 2u);
    mgr.loadNow(b);
    bool reserved = false;
    // Reserves an entry that has a use but no object, which the dump prints as NULL. A caller that
    // gets reserved == true has to supply the object.
    mgr.findOrReserve(PathBasedResource::hashPath("three"), &reserved);
    ASSERT_TRUE(reserved);
    testing::internal::CaptureStdout();
    mgr.dumpResources();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Resource one (1 uses, 0 loads)\n"), std::string::npos);
    EXPECT_NE(out.find("Resource two (1 uses, 1 loads)\n"), std::string::npos);
    EXPECT_NE(out.find("Resource NULL (1 uses, 0 loads)\n"), std::string::npos);
    auto* three = new Asset("three", &mgr.loads, &mgr.unloads, &mgr.deaths);
    // Fills the reservation and passes its use on to the asset, so the single unuse below is
    // enough to remove it.
    mgr.unlockUse(three);
    mgr.release(b);
    mgr.unuse(a);
    mgr.unuse(b);
    mgr.unuse(three);
    EXPECT_EQ(mgr.getResourceCount(), 0u);
}

namespace {
// A manager type of its own gives this handle template its own static custom pointer, so setting
// it does not touch handles of other types.
struct OtherMgr : AssetMgr {};
using OtherHandle = TResH<OtherMgr, 3u>;
} // namespace

TEST(TResH, CustomManagerAndDefault) {
    OtherMgr* made = OtherHandle::getResourceMgr();
    EXPECT_EQ(made, OtherHandle::getResourceMgr());
    EXPECT_EQ(made->getFlags(), 3u);
    OtherMgr custom;
    OtherHandle::s_customResMgr = &custom;
    EXPECT_EQ(OtherHandle::getResourceMgr(), &custom);
    // The static pointer would outlive custom, a local, so it is cleared before the test ends; the
    // handle then goes back to the manager it returned earlier.
    OtherHandle::s_customResMgr = nullptr;
    EXPECT_EQ(OtherHandle::getResourceMgr(), made);
}

// ---- the loading thread ----

TEST(LoadingThread, FlagsThreeCreateAndLoadOnTheLoadingThread) {
    LoadingThread loader;
    AssetMgr mgr;
    // With flags 3 both create and load() go to the loading thread; with flags 2, as in the next
    // case, just load() does.
    mgr.setFlags(3);
    const uint32_t loaderId = LoadingThread::getThreadId();
    ASSERT_NE(loaderId, 0u);
    Asset* a = mgr.useAndLoad("lt/a.bin");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(mgr.createThread.load(), loaderId);
    EXPECT_EQ(a->loadThread.load(), loaderId);
    EXPECT_EQ(mgr.getUses(a->getId()), 1);
    EXPECT_EQ(mgr.getLoads(a->getId()), 1);
    // Already published and loaded: satisfied at once.
    EXPECT_EQ(mgr.use("lt/a.bin"), a);
    EXPECT_EQ(mgr.getUses(a->getId()), 2);
    Resource::requestLoad(a);
    EXPECT_EQ(mgr.getLoads(a->getId()), 2);
    Resource::release(a);
    Resource::release(a);
    Resource::unuse(a);
    Resource::unuse(a);
    EXPECT_EQ(mgr.deaths.load(), 1);
    // Asked from the loading thread itself: inline, no queueing.
    std::atomic<Asset*> inner{nullptr};
    // The queue gets a bare address, so ctx and inner must stay alive until waitUntilIdle returns.
    struct Ctx {
        AssetMgr* mgr;
        std::atomic<Asset*>* out;
    } ctx{&mgr, &inner};
    // Queueing from here and waiting for the result would block the loading thread on itself, so
    // the manager does the work inline.
    loader.pushFunction([](const void* p) {
        auto* c = static_cast<const Ctx*>(p);
        c->out->store(c->mgr->useAndLoad("lt/inner.bin"));
    },
                        &ctx);
    loader.waitUntilIdle();
    ASSERT_NE(inner.load(), nullptr);
    EXPECT_EQ(mgr.getLoads(inner.load()->getId()), 1);
    Resource::release(inner.load());
    Resource::unuse(inner.load());
    loader.stop();
}

TEST(LoadingThread, FlagsTwoUseInlineLoadOnTheLoadingThread) {
    LoadingThread loader;
    AssetMgr mgr;
    mgr.setFlags(2);
    Asset* a = mgr.use("f2.bin");
    EXPECT_EQ(mgr.createThread.load(), getCurrentThreadId());
    Resource::requestLoad(a);
    EXPECT_EQ(a->loadThread.load(), LoadingThread::getThreadId());
    Resource::release(a);
    Resource::unuse(a);
}

TEST(LoadingThread, JoinedRequestLoadsOnce) {
    LoadingThread loader;
    AssetMgr mgr;
    mgr.setFlags(3);
    // Hold the loading thread so that both requests are pending together.
    Event gate(true);
    loader.pushFunction([](const void* e) { static_cast<Event*>(const_cast<void*>(e))->wait(); }, &gate);
    // This request is held behind the gate, so the second one joins it and gets the same counter.
    // The asset is created and loaded once, yet each request counts its own use and load, which
    // makes 2 and 2.
    const SyncCounterId t1 = mgr.request(ThreadSafeResourceMgr::kKindUseAndLoad, true, "joined.bin", nullptr);
    const SyncCounterId t2 = mgr.request(ThreadSafeResourceMgr::kKindUseAndLoad, true, "joined.bin", nullptr);
    EXPECT_NE(t1, kNullSyncCounter);
    EXPECT_EQ(t1, t2);
    gate.set();
    Resource* a = mgr.waitRequest(t1);
    Resource* b = mgr.waitRequest(t2);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(mgr.created.load(), 1);
    EXPECT_EQ(mgr.loads.load(), 1);
    EXPECT_EQ(mgr.getUses(a->getId()), 2);
    EXPECT_EQ(mgr.getLoads(a->getId()), 2);
    EXPECT_EQ(mgr.getPendingRequestCount(), 0u);
    for (int i = 0; i < 2; ++i) {
        mgr.release(a);
        mgr.unuse(a);
    }
}

TEST(LoadingThread, CancelledRequestIsSkipped) {
    LoadingThread loader;
    AssetMgr mgr;
    mgr.setFlags(3);
    Event gate(true);
    loader.pushFunction([](const void* e) { static_cast<Event*>(const_cast<void*>(e))->wait(); }, &gate);
    const SyncCounterId t = mgr.request(ThreadSafeResourceMgr::kKindUseAndLoad, true, "cancelled.bin", nullptr);
    // The task stays in the queue; when the gate opens it creates nothing for the abandoned
    // request, so there is no asset to give back.
    mgr.cancelRequest(t);
    EXPECT_TRUE(mgr.isRequestAbandoned(t));
    gate.set();
    loader.waitUntilIdle();
    EXPECT_EQ(mgr.created.load(), 0);
    EXPECT_EQ(mgr.getResourceCount(), 0u);
}

// djb2 gives "Xa" and "Y@" one id when Y follows X: 33 * (X - Y) + ('a' - '@') == 0.
TEST(LoadingThread, TwoKeysWithOneIdAreToldApartOnEveryRequestPath) {
    LoadingThread loader;
    AssetMgr mgr;
    mgr.setFlags(3);
    // After the same start, "da" adds 100 * 33 + 97 = 3397 and "e@" adds 101 * 33 + 64 = 3397, so
    // two different assets claim one id.
    ASSERT_EQ(PathBasedResource::hashPath("da"), PathBasedResource::hashPath("e@"));
    Asset* a = mgr.useAndLoad("ba");
    ASSERT_NE(a, nullptr);
    // Registered and loaded: the find-and-use and find-loaded-and-use paths.
    testing::internal::CaptureStdout();
    EXPECT_EQ(mgr.use("c@"), nullptr);
    EXPECT_EQ(mgr.useAndLoad("c@"), nullptr);
    bool collision = false;
    // keyCheckFromKey carries the real key into a lookup by id. The id matches the asset of "ba"
    // but the key does not, which collision reports.
    EXPECT_EQ(mgr.findAndUse(a->getId(), mgr.keyCheckFromKey("c@"), &collision), nullptr);
    EXPECT_TRUE(collision);
    EXPECT_EQ(mgr.findLoadedAndUse(a->getId(), mgr.keyCheckFromKey("c@"), &collision), nullptr);
    EXPECT_TRUE(collision);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\"c@\" has the id"), std::string::npos) << out;
    EXPECT_EQ(mgr.findAndUse(a->getId(), mgr.keyCheckFromKey("ba")), a);
    EXPECT_EQ(mgr.getUses(a->getId()), 2);
    EXPECT_EQ(mgr.getLoads(a->getId()), 1);
    EXPECT_EQ(mgr.created.load(), 1);

    // A pending request of one key is not joined by the other.
    Event gate(true);
    loader.pushFunction([](const void* e) { static_cast<Event*>(const_cast<void*>(e))->wait(); }, &gate);
    const SyncCounterId t = mgr.request(ThreadSafeResourceMgr::kKindUseAndLoad, true, "da", nullptr);
    ASSERT_NE(t, kNullSyncCounter);
    bool refused = false;
    testing::internal::CaptureStdout();
    // The gate still keeps "da" pending. Joining by id alone would give this caller the asset of
    // "da"; instead the refusal comes back at once, with no counter to wait for.
    EXPECT_EQ(mgr.request(ThreadSafeResourceMgr::kKindUseAndLoad, true, "e@", nullptr, &refused), kNullSyncCounter);
    out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(refused);
    EXPECT_NE(out.find("\"e@\" has the id"), std::string::npos) << out;
    gate.set();
    Resource* d = mgr.waitRequest(t);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(static_cast<Asset*>(d)->getPath(), std::string("da"));
    EXPECT_EQ(mgr.getUses(d->getId()), 1);
    EXPECT_EQ(mgr.getLoads(d->getId()), 1);
    EXPECT_EQ(mgr.getPendingRequestCount(), 0u);
    mgr.release(d);
    mgr.unuse(d);
    mgr.release(a);
    mgr.unuse(a);
    mgr.unuse(a);
    EXPECT_EQ(mgr.getResourceCount(), 0u);
}

// What a task wrote is seen by the thread that waited for the queue to empty.
TEST(LoadingThread, WaitUntilIdleIsASynchronisationPoint) {
    LoadingThread loader;
    // Plain ints, not atomics: reading them below is free of a data race just because
    // waitUntilIdle orders the tasks' writes before it.
    int plain[8] = {};
    for (int& p : plain)
        loader.pushFunction([](const void* v) { *static_cast<int*>(const_cast<void*>(v)) = 7; }, &p);
    loader.waitUntilIdle();
    for (int p : plain) EXPECT_EQ(p, 7);
    {
        // A manager destroyed once the task of its abandoned request ran.
        AssetMgr mgr;
        mgr.setFlags(3);
        // With no gate the task may run before or after the cancel, and either way nothing may
        // stay registered. The wait comes before mgr leaves its scope, since a queued task still
        // needs the manager.
        mgr.cancelRequest(mgr.request(ThreadSafeResourceMgr::kKindUse, true, "gone.bin", nullptr));
        loader.waitUntilIdle();
        EXPECT_EQ(mgr.getResourceCount(), 0u);
    }
    loader.stop();
}

TEST(LoadingThread, StopDrainsAndWaitUntilIdle) {
    AssetMgr mgr;
    mgr.setFlags(3);
    std::atomic<int> ran{0};
    {
        LoadingThread loader;
        for (int i = 0; i < 50; ++i)
            loader.pushFunction([](const void* p) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                ++*static_cast<std::atomic<int>*>(const_cast<void*>(p));
            },
                                &ran);
        loader.waitUntilIdle();
        EXPECT_EQ(ran.load(), 50);
        for (int i = 0; i < 20; ++i)
            loader.pushFunction([](const void* p) { ++*static_cast<std::atomic<int>*>(const_cast<void*>(p)); }, &ran);
        // No wait comes before this call, so reaching 50 + 20 = 70 shows that stop runs what is
        // queued before it ends the thread.
        loader.stop();
        EXPECT_EQ(ran.load(), 70);
        EXPECT_EQ(LoadingThread::getThreadId(), 0u);
    }
    // Without a running loading thread, flags 3 work inline.
    Asset* a = mgr.useAndLoad("inline.bin");
    // No loading thread is left to take the work, so load() ran on the calling thread instead of
    // waiting for one.
    EXPECT_EQ(a->loadThread.load(), getCurrentThreadId());
    mgr.release(a);
    mgr.unuse(a);
}
