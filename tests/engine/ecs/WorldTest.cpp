/*
 * Tests what drives a frame around the entities: activating systems, choosing and timing scheduler
 * steps, updating and clearing a world, and turning tag masks into names and back. In a world
 * update the step times are reset, the steps are begun in order, and the debug entity system
 * follows last. Whether a step runs depends on its group mask, its own switch and the stepping
 * mode. Step records persist between frames and are found by name hash, so several tests run one
 * frame first to have records to work on.
 */
#include "EcsTestTypes.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/profiler/Profiler.h"
#include "engine/ecs/DebugEntitySystem.h"
#include "support/FakeManagers.h"

#include <gtest/gtest.h>

using namespace EcsTest;

namespace {

class OtherSystem : public SystemT<OtherSystem> {
public:
    explicit OtherSystem(World* w) : SystemT<OtherSystem>(w, 0) {}
    ~OtherSystem() override { ++deleted; }
    bool userDeactivate() override {
        ++deactivated;
        return true;
    }
    // Static, because they are read after the world has deleted the system; a test must reset them
    // first.
    static inline int deleted = 0;
    static inline int deactivated = 0;
};

TEST(SystemTest, ActivationIsIdempotentAndBroadcastInOrder) {
    TestWorld world;
    auto* probe = new ProbeSystem(&world);
    world.getScheduler().addSystem(probe);
    EXPECT_EQ(world.find<ProbeSystem>(), probe);
    EXPECT_FALSE(probe->isActive());
    // Deactivating a system that is not active succeeds without calling its hook, so the count
    // stays 0.
    EXPECT_TRUE(probe->deactivate());
    EXPECT_EQ(probe->deactivations, 0);
    world.activateAll();
    world.activateAll();
    EXPECT_TRUE(probe->isActive());
    EXPECT_EQ(probe->activations, 1);
    world.startLevel();
    world.endLevel();
    EXPECT_EQ(probe->levelStarts + probe->levelEnds, 2);
    world.deactivateAll();
    world.deactivateAll();
    EXPECT_EQ(probe->deactivations, 1);
    EXPECT_EQ(probe->getTypeHash(), djb2Hash("Probe System"));
}

TEST(SystemTest, WorldDeletesItsActiveSystemsWithoutDeactivating) {
    OtherSystem::deleted = OtherSystem::deactivated = 0;
    {
        // The world dies at the end of this block, which is the step under test. Deactivating
        // systems is the work of World::clear, not of the destructor.
        TestWorld world;
        world.getScheduler().addSystem(new OtherSystem(&world));
        world.activateAll();
    }
    EXPECT_EQ(OtherSystem::deleted, 1);
    EXPECT_EQ(OtherSystem::deactivated, 0);
}

// Runs the named steps of one frame and answers which ran.
std::vector<std::string> frame(TestWorld& world, std::vector<const char*> steps) {
    world.stepNames = std::move(steps);
    world.ran.clear();
    testing::internal::CaptureStdout();
    // Restarts the step count as world.update does, since this helper calls updateSystems directly
    // and the count would otherwise carry over.
    world.getScheduler().resetStepTimes();
    world.updateSystems(16.0f);
    // The output is thrown away, so a test that wants to see a warning cannot go through this
    // helper.
    testing::internal::GetCapturedStdout();
    return world.ran;
}

TEST(SchedulerTest, GroupMasksDecideWhichStepsRun) {
    struct Row {
        uint64_t mask;
        int32_t selected;
        bool runs;
    };
    // The steps carry group mask 6 and run when it shares a bit with the scheduler's mask: 1 & 6 =
    // 0 stops them, while 2, 4 and 6 leave bits set. The selected number is the position in the
    // name list below.
    for (const Row& row : {Row{1, 3, false}, Row{2, 1, true}, Row{4, 0, true}, Row{6, 2, true}}) {
        SCOPED_TRACE(row.mask);
        TestWorld world;
        world.getScheduler().setGroupMask(row.mask);
        EXPECT_EQ(world.getScheduler().getSelectedGroup(), row.selected);
        EXPECT_EQ(frame(world, {"A", "B"}).size(), row.runs ? 2u : 0u);
        EXPECT_EQ(world.getScheduler().getStepCounter(), 2u); // skipped steps count too
    }
    TestWorld world;
    const std::vector<char>& names = world.getScheduler().getGroupNames();
    // Names are separated by zero characters and the list ends with one more. The length is passed
    // because a plain C string would stop after INGAME: 7 + 6 + 13 + 12 + 1 = 39.
    EXPECT_EQ(std::string(names.begin(), names.end()), std::string("INGAME\0DEBUG\0DEBUG+INGAME\0DISABLE ALL\0\0", 39));
    // A mask that matches no entry selects the first one.
    world.getScheduler().setGroupMask(0x40);
    EXPECT_EQ(world.getScheduler().getSelectedGroup(), 0);
}

TEST(SchedulerTest, ClearedEnableSwitchHoldsWhateverTheGroupUntilReset) {
    TestWorld world;
    SystemsScheduler& s = world.getScheduler();
    // The first frame creates the step records; without it there is no record 1 to switch.
    frame(world, {"A", "B"});
    s.setStepEnabled(1, false);
    EXPECT_TRUE(s.isManual());
    EXPECT_EQ(frame(world, {"A", "B"}), std::vector<std::string>{"A"});
    s.setGroupMask(6);
    EXPECT_EQ(frame(world, {"A", "B"}), std::vector<std::string>{"A"});
    s.resetModes();
    EXPECT_EQ(frame(world, {"A", "B"}), (std::vector<std::string>{"A", "B"}));
}

TEST(SchedulerTest, SteppingRunsOneStepOncePerExecuteOrNext) {
    TestWorld world;
    SystemsScheduler& s = world.getScheduler();
    const std::vector<const char*> steps = {"A", "B", "C"};
    frame(world, steps);
    s.startStepping(1);
    EXPECT_EQ(frame(world, steps), std::vector<std::string>{"B"});
    // The chosen step has had its one run, so later frames do nothing until executeStep or
    // nextStep asks again.
    EXPECT_TRUE(frame(world, steps).empty());
    s.executeStep();
    EXPECT_EQ(frame(world, steps), std::vector<std::string>{"B"});
    s.setStepEnabled(2, false);
    s.nextStep(); // C is off: wraps to A
    EXPECT_EQ(s.getSteppingIndex(), 0u);
    EXPECT_EQ(frame(world, steps), std::vector<std::string>{"A"});
    s.resetModes();
    EXPECT_FALSE(s.isStepping());
    EXPECT_EQ(s.getSteppingIndex(), 0u);
}

TEST(SchedulerTest, NamesWithTheSameHashShareOneRecord) {
    // "Aa" and "B@" collide under djb2 (65*33+97 == 66*33+64).
    ASSERT_EQ(djb2Hash("Aa"), djb2Hash("B@"));
    TestWorld world;
    frame(world, {"Aa", "B@", ""});
    const auto& steps = world.getScheduler().getSteps();
    // Steps are told apart by hash alone: three names give two records, and switching Aa off would
    // stop B@ with it.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_STREQ(steps[0].name, "Aa");
    EXPECT_EQ(steps[1].hash, 0u);
    EXPECT_EQ(steps[0].groupMask, 6u);
}

// A step resolved once by its name and then begun by its record behaves as a step begun by its
// name every frame: one record, in first-seen order, under the same switches and stepping.
TEST(SchedulerTest, RegisteredStepsShareTheRecordsOfTheirNames) {
    TestWorld world;
    SystemsScheduler& s = world.getScheduler();
    frame(world, {"A"});
    const uint32_t a = s.registerStep("A");
    const uint32_t b = s.registerStep("B");
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 1u);
    EXPECT_EQ(s.registerStep("B"), b);
    ASSERT_EQ(s.getSteps().size(), 2u);
    EXPECT_EQ(s.getSteps()[1].hash, djb2Hash("B"));
    EXPECT_STREQ(lookupHashedName(djb2Hash("B")), "B");
    frame(world, {"B"}); // by name: the registered record
    EXPECT_EQ(s.getSteps().size(), 2u);

    const auto byRecord = [&](uint64_t groupMask) {
        std::vector<uint32_t> ran;
        s.resetStepTimes();
        for (uint32_t record : {a, b}) {
            if (s.beginStep(record, nullptr, groupMask)) ran.push_back(record);
            // endStep follows even when beginStep refused; skipped steps are counted like run
            // ones.
            s.endStep();
        }
        EXPECT_EQ(s.getStepCounter(), 2u);
        return ran;
    };
    EXPECT_EQ(byRecord(6), (std::vector<uint32_t>{a, b}));
    EXPECT_EQ(s.getSteps()[b].groupMask, 6u);
    s.setGroupMask(1);
    EXPECT_TRUE(byRecord(6).empty());
    s.setGroupMask(4);
    EXPECT_EQ(byRecord(6), (std::vector<uint32_t>{a, b}));
    s.setStepEnabled(a, false);
    EXPECT_EQ(byRecord(6), std::vector<uint32_t>{b});
    s.resetModes();
    s.startStepping(1);
    EXPECT_EQ(byRecord(6), std::vector<uint32_t>{b});
    EXPECT_TRUE(byRecord(6).empty());
    // A record the scheduler never gave out runs nothing and still counts as a step.
    s.resetModes();
    s.resetStepTimes();
    EXPECT_FALSE(s.beginStep(SystemsScheduler::kNoStep, nullptr, 6));
    s.endStep();
    EXPECT_EQ(s.getStepCounter(), 1u);
}

// A step begun by the record its name resolved to is labelled in the profiler by that name and
// its hash, as a step begun by its name.
TEST(SchedulerTest, RegisteredStepsKeepTheirProfilerLabels) {
    // Declared first so that it outlives the world and the profiler, which read time through the
    // TimeMgr singleton.
    KestoTest::FakeTimeMgr clock;
    TestWorld world;
    SystemsScheduler& s = world.getScheduler();
    Profiler profiler;
    profiler.start(5, 64, 16);
    const uint32_t move = s.registerStep("Move");
    profiler.beginFrame();
    ASSERT_TRUE(s.beginStep(move, nullptr, 6));
    s.endStep();
    ASSERT_TRUE(s.beginStep("Move", nullptr, 6));
    s.endStep();
    // Starting the next frame closes the one with the two steps, so that its events can be read.
    profiler.beginFrame();
    Profiling::CpuThreadInfo* buffer = profiler.getCurrentThreadInfo();
    ASSERT_NE(buffer, nullptr);
    uint32_t count = 0;
    for (uint32_t e = buffer->firstEventOfFrame(1); Profiling::ThreadInfoBase::isValidEvent(e); e = buffer->nextEvent(1, e)) {
        EXPECT_STREQ(buffer->getEventName(e), "Move");
        EXPECT_EQ(buffer->getEventHash(e), djb2Hash("Move"));
        EXPECT_GE(buffer->getMarkerDuration(e), 0);
        ++count;
    }
    EXPECT_EQ(count, 2u);
    profiler.stop();
}

// A clock whose marker moves 250 microseconds at each read.
class SteppingClock : public KestoTest::FakeTimeMgr {
public:
    // Moving on at each read makes the marker a count of reads too: unchanged means the clock was
    // not touched.
    int64_t getTimeMarker() override { return marker += 250; }
    int64_t marker = 0;
};

// Steps are timed while the profiler records; with nobody reading the times the clock is not read.
TEST(SchedulerTest, StepsAreTimedByTheTimeManagersMarkersWhileTheProfilerRecords) {
    SteppingClock clock;
    TestWorld world;
    const int64_t made = clock.marker;
    frame(world, {"A", "B"});
    EXPECT_FALSE(world.getScheduler().isTimingSteps());
    EXPECT_EQ(clock.marker, made) << "no clock read without a reader of the times";
    EXPECT_FLOAT_EQ(world.getScheduler().getSteps()[0].elapsed, 0.0f);

    Profiler profiler;
    profiler.start(5, 64, 16);
    frame(world, {"A", "B"});
    EXPECT_TRUE(world.getScheduler().isTimingSteps());
    const auto& steps = world.getScheduler().getSteps();
    ASSERT_EQ(steps.size(), 2u);
    // Each step spans its own two reads and the profiler's reads between them.
    EXPECT_GE(steps[0].elapsed, 250.0f);
    // Each read adds 250, so a span is a whole multiple: two reads in between would give 750.
    EXPECT_EQ(int64_t(steps[0].elapsed) % 250, 0);
    EXPECT_FLOAT_EQ(steps[1].elapsed, steps[0].elapsed);
    EXPECT_FLOAT_EQ(world.getScheduler().getFrameStepTime(), steps[0].elapsed + steps[1].elapsed);
    profiler.stop();
}

TEST(SchedulerTest, WithoutTimeManagerMarkersAreZeroAndWarned) {
    // The test needs that no clock is alive, so one left behind by an earlier test would void it.
    ASSERT_EQ(TimeMgr::getSingleton(), nullptr);
    TestWorld world;
    world.stepNames = {"A"};
    // Steps are timed while a profiler records; without one no marker would be asked for and no
    // warning printed.
    Profiler profiler;
    profiler.start(5, 64, 16);
    world.getScheduler().resetStepTimes();
    testing::internal::CaptureStdout();
    world.updateSystems(16.0f);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Warning : calling getTimeMarker before initializing TimeMgr::singleton\n"), std::string::npos);
    EXPECT_FLOAT_EQ(world.getScheduler().getSteps()[0].elapsed, 0.0f);
    profiler.stop();
}

// --- World and tags ---------------------------------------------------------------------------

TEST(WorldTest, UpdateResetsStepTimesRunsStepsThenTheDebugSystem) {
    TestWorld world;
    world.stepNames = {"A"};
    testing::internal::CaptureStdout();
    // No debug system exists yet: the update prints a message and still runs the steps.
    world.update(16.0f);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("before createDebugEntitySystem"), std::string::npos);
    EXPECT_EQ(world.ran, std::vector<std::string>{"A"});

    world.createDebugEntitySystem();
    DebugEntitySystem* debug = world.getDebugEntitySystem();
    ASSERT_NE(debug, nullptr);
    EXPECT_TRUE(debug->isActive());
    EXPECT_EQ(world.find<DebugEntitySystem>(), debug);
    EXPECT_EQ(world.getScheduler().getSystems().back(), debug);
    testing::internal::CaptureStdout();
    world.update(16.0f);
    world.update(16.0f);
    testing::internal::GetCapturedStdout();
    // The steps of the second frame ran before that frame's debug update.
    EXPECT_EQ(world.debugUpdatesSeenByLastStep, 1u);
    EXPECT_EQ(debug->getUpdateCount(), 2u);
    // Three updates have run, yet the count is 1, because update restarts it for each frame.
    EXPECT_EQ(world.getScheduler().getStepCounter(), 1u);
    world.clear();
}

TEST(WorldTest, ResendAllEntitiesRebuildsEveryFilter) {
    TestWorld world;
    EntityFilter* pos = world.getFilterMgr().createTrackingFilter("pos");
    pos->addRequiredComponent(Component<PosCpt>::GetTypeId());
    EntityFilter* untracked = world.getFilterMgr().createFilter("vel", 0);
    untracked->addRequiredComponent(Component<VelCpt>::GetTypeId());
    std::vector<Entity*> withPos;
    for (int i = 0; i < 5; ++i) {
        Entity* e = world.createEntity(false);
        if (i % 2 == 0) {
            // The false arguments keep the filters from being told, so they stay empty until the
            // resend.
            e->addComponent<PosCpt>(nullptr, false);
            withPos.push_back(e);
        } else {
            e->addComponent<VelCpt>(nullptr, false);
        }
    }
    // Also has a PosCpt but was made out of context, so the resend must leave it out of the
    // filter.
    Entity* heap = world.getEntityMgr().createEmptyEntity(true, false);
    heap->addComponent<PosCpt>(nullptr, false);
    EXPECT_EQ(pos->size(), 0u);
    world.resendAllEntities();
    EXPECT_EQ(pos->getEntities(), withPos);
    EXPECT_EQ(pos->getJustAdded().items(), withPos);
    EXPECT_EQ(untracked->size(), 2u);
    EXPECT_TRUE(untracked->getJustAdded().empty());
    world.getEntityMgr().destroyEntity(heap, false);
}

TEST(WorldTest, ClearDestroysEntitiesWithNoticesEmptiesPoolsAndDeactivates) {
    TestWorld world;
    auto* probe = new ProbeSystem(&world);
    world.getScheduler().addSystem(probe);
    world.activateAll();
    // No component is required, so the filter takes in the three entities whatever they hold.
    EntityFilter* all = world.getFilterMgr().createFilter("all", 0);
    int removed = 0;
    all->onRemoved = [&](Entity*, const EntityFilter::CallbackInfos&) { ++removed; };
    calls().clear();
    for (int i = 0; i < 3; ++i) world.createEntity()->addComponent<PosCpt>();
    TagsManager* tags = world.getOrCreateChild<TagsManager>();
    world.setTagsManager(tags);
    world.clear();
    EXPECT_EQ(world.getTagsManager(), nullptr);
    EXPECT_EQ(removed, 3);
    EXPECT_EQ(calls().destroyed, 3);
    EXPECT_EQ(world.getEntityMgr().getLiveCount(), 0u);
    // The pool itself is gone, not just empty, so pool references must not be kept across clear.
    EXPECT_EQ(world.getComponentRegistry().getPool(Component<PosCpt>::GetTypeId()), nullptr);
    EXPECT_EQ(probe->deactivations, 1);
}

TEST(TagsTest, MasksAndNames) {
    TestWorld world;
    TagsManager* tags = world.getOrCreateChild<TagsManager>();
    EXPECT_EQ(world.getOrCreateChild<TagsManager>(), tags);
    EXPECT_EQ(world.find<TagsManager>(), tags);
    EXPECT_STREQ(tags->getTagName(0), "Dangling");
    EXPECT_STREQ(tags->getTagName(1), "OutOfContext");
    EXPECT_EQ(tags->getCount(), 2u);
    tags->setTagName("Active", 2);
    tags->setTagName("Culled", 7);

    std::vector<std::string> names;
    // Bits 0 and 1 are the two built-in tags, which are left out of the names.
    tags->maskToNames(names, 0x3);
    EXPECT_TRUE(names.empty());
    tags->maskToNames(names, (1u << 7) | (1u << 2) | 0x3);
    EXPECT_EQ(names, (std::vector<std::string>{"Active", "Culled"}));

    uint64_t mask = 1;
    // Case is ignored and unknown names are skipped: cULLed sets bit 7, and bit 0 was set
    // beforehand.
    tags->namesToMask({"cULLed", "Nothing", "dangling"}, mask, true);
    EXPECT_EQ(mask, (uint64_t(1) << 7) | 1u);
    tags->namesToMask({"CULLED"}, mask, false);
    EXPECT_EQ(mask, 1u);

    std::vector<uint64_t> numbers;
    // Bit 1 is left out here as well, and bit 63 shows that the full 64-bit width is covered.
    tags->maskToNameList(numbers, (uint64_t(1) << 63) | (1u << 2) | 0x2);
    EXPECT_EQ(numbers, (std::vector<uint64_t>{2, 63}));
    mask = 0;
    // Numbers wrap at 64: 68 becomes bit 4, so bits 3 and 4 give 0x08 + 0x10 = 0x18.
    tags->applyNameList({3, 64 + 4}, mask, true);
    EXPECT_EQ(mask, 0x18u);

    tags->setTagName("Busy", 7);
    EXPECT_STREQ(tags->getTagName(7), "Busy");
    EXPECT_EQ(tags->getCount(), 5u);
    testing::internal::CaptureStdout();
    // Unlike in applyNameList, 64 does not wrap here: it is refused with a message and the count
    // stays the same.
    tags->setTagName("Beyond", 64);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("out of range"), std::string::npos);
    EXPECT_EQ(tags->getCount(), 5u);
}

} // namespace
