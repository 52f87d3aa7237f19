// Actors: the action list (slots, starts, loads, drops), the stopped test and the two paint paths
// of the transform.

#include "engine/ui/Actor.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

using namespace Kesto;
using namespace UiTest;

namespace {

// An action that reports finished once told to.
class Action : public Image {
public:
    bool isFinished() override { return done; }
    bool done = false;
};

// Setting slot 3 of an empty list grows it to four entries, with null in the slots before it.
// Loading has to pass over those nulls.
TEST(Actor, SetActionAtThreeOnAnEmptyListStartsItAndLoadingLoadsOnlyIt) {
    Actor actor;
    // used() hands the action over with one use held by the test. The actor takes its own, so the
    // test can give its use back straight after setAction().
    auto* e = used<Action>();
    actor.setAction(3, e);
    Resource::memUnuse(e); // the actor's use keeps it
    ASSERT_EQ(actor.getActionCount(), 4);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(actor.getAction(i), nullptr) << i;
    EXPECT_EQ(actor.getAction(3), e);
    EXPECT_TRUE(e->isActive()) << "set actions start at once";
    actor.load();
    EXPECT_EQ(e->loads, 1);
    actor.unload();
    // The counter is a balance that unload() takes back to 0, not a total of the loads.
    EXPECT_EQ(e->loads, 0);
}

TEST(Actor, AFinishedActionIsDroppedInTheSameFrameAndTheOthersKeepTheirSlots) {
    Actor actor;
    Action* actions[3];
    for (int32_t i = 0; i < 3; ++i) {
        actions[i] = used<Action>();
        actor.setAction(i, actions[i]);
    }
    Resource::memUse(actions[1]); // kept alive here to look at it after the drop
    actor.start();
    actions[1]->done = true;
    // The action already reports finished here, yet this frame still executes it once; the drop
    // follows its execution.
    actor.execute(kStepMs);
    EXPECT_EQ(actions[1]->executes, 1) << "it ran before it was dropped";
    // The dropped action leaves a null in its slot instead of closing the gap, so the indices held
    // for the other actions stay right.
    EXPECT_EQ(actor.getActionCount(), 3);
    EXPECT_EQ(actor.getAction(0), actions[0]);
    EXPECT_EQ(actor.getAction(1), nullptr);
    EXPECT_EQ(actor.getAction(2), actions[2]);
    actor.execute(kStepMs);
    // The dropped action stays at one execution while its neighbour goes on to two.
    EXPECT_EQ(actions[1]->executes, 1);
    EXPECT_EQ(actions[0]->executes, 2);
    for (Action* a : actions) Resource::memUnuse(a);
}

TEST(Actor, AnInactiveActorRunsNothing) {
    Actor actor;
    auto* e = used<Action>();
    actor.setAction(0, e);
    Resource::memUnuse(e);
    // The actor was never started. Its action is active, since setAction() starts it, so it is the
    // actor's own state that holds execution back.
    actor.execute(kStepMs);
    EXPECT_EQ(e->executes, 0);
}

// One combination of the two flags and the answer expected; the table below covers all four.
struct StoppedCase {
    const char* name;
    bool active, visible, stopped;
};

class ActorStopped : public testing::TestWithParam<StoppedCase> {};

// Either flag alone keeps the actor from counting as stopped, so one that is hidden but active
// still runs, and one that is inactive but visible still shows.
TEST_P(ActorStopped, OnlyWhenNeitherActiveNorVisible) {
    Actor actor;
    actor.setActive(GetParam().active);
    actor.setVisible(GetParam().visible);
    EXPECT_EQ(actor.isStopped(), GetParam().stopped);
}

INSTANTIATE_TEST_SUITE_P(Cases, ActorStopped,
                         testing::Values(StoppedCase{"Neither", false, false, true},
                                         StoppedCase{"VisibleInactive", false, true, false},
                                         StoppedCase{"ActiveInvisible", true, false, false},
                                         StoppedCase{"Both", true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A rotation per axis and the exact list of graphic calls it must lead to.
struct PaintCase {
    const char* name;
    float rx, ry, rz;
    std::vector<std::string> ops;
};

class ActorPaint : public testing::TestWithParam<PaintCase> {};

TEST_P(ActorPaint, TranslateAndScaleWithoutRotationTheMatrixWithAny) {
    Actor actor;
    actor.setPosition(10.0f, 20.0f, 0.0f);
    actor.setScale(2.0f);
    // Even an angle of 0.0001 on a single axis selects the matrix, so small rotations are not
    // rounded away to the cheaper path.
    actor.setRotation(GetParam().rx, GetParam().ry, GetParam().rz);
    // Without the start the actor would not be visible, and paint() would record nothing.
    actor.start();
    RecordingGraphic graphic;
    actor.paint(&graphic);
    EXPECT_EQ(graphic.ops, GetParam().ops);
    // A depth of 1 is the base matrix alone: what paint() pushed has been popped again, so the
    // next element is not drawn with this transform.
    EXPECT_EQ(graphic.getMatrixDepth(), 1u) << "the state is popped";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ActorPaint,
    testing::Values(PaintCase{"NoRotation", 0.0f, 0.0f, 0.0f, {"translate 10 20 0", "scale 2 2 2"}},
                    PaintCase{"TinyX", 0.0001f, 0.0f, 0.0f, {"multMatrix"}},
                    PaintCase{"TinyY", 0.0f, 0.0001f, 0.0f, {"multMatrix"}},
                    PaintCase{"TinyZ", 0.0f, 0.0f, 0.0001f, {"multMatrix"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Actor, AnInvisibleActorPaintsNothing) {
    Actor actor;
    // This actor is painted without having been started, so not even the translation may be
    // recorded.
    RecordingGraphic graphic;
    actor.paint(&graphic);
    EXPECT_TRUE(graphic.ops.empty());
}

struct RemoveCase {
    const char* name;
    int which; // 0 null, 1 not in the list, 2 in the list
    bool slotEmptied;
};

class ActorRemove : public testing::TestWithParam<RemoveCase> {};

TEST_P(ActorRemove, OnlyAnElementInTheListLeavesItsSlot) {
    Actor actor;
    auto* kept = used<Action>();
    auto* stranger = used<Action>();
    // Using slot 1 makes the list two long, with slot 0 null.
    actor.setAction(1, kept);
    GameElement* given[] = {nullptr, stranger, kept};
    // The extra use keeps the action alive through its removal, whichever row runs.
    Resource::memUse(kept);
    actor.removeAction(given[GetParam().which]);
    EXPECT_EQ(actor.getAction(1) == nullptr, GetParam().slotEmptied);
    // Removal empties the slot but does not shorten the list.
    EXPECT_EQ(actor.getActionCount(), 2);
    // The two uses given back are those of used() and memUse(); the actor's own use is not the
    // test's to release.
    Resource::memUnuse(kept);
    Resource::memUnuse(kept);
    Resource::memUnuse(stranger);
}

INSTANTIATE_TEST_SUITE_P(Cases, ActorRemove,
                         testing::Values(RemoveCase{"Null", 0, false}, RemoveCase{"NotInTheList", 1, false},
                                         RemoveCase{"InTheList", 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Actor, PlayingNoDescriptionEmptiesTheSlotAndClearEmptiesTheList) {
    Actor actor;
    auto* e = used<Action>();
    // Playing an action puts it in slot 0.
    actor.playAction(e);
    Resource::memUnuse(e);
    EXPECT_EQ(actor.getAction(0), e);
    // With no description there is nothing to create, but the call still clears what slot 0 held.
    actor.playAction(nullptr, nullptr);
    EXPECT_EQ(actor.getAction(0), nullptr);
    auto* other = used<Action>();
    actor.setAction(2, other);
    Resource::memUnuse(other);
    actor.clearActions();
    // Unlike removeAction(), clearing takes away the slots themselves: the list had three entries
    // and now has none.
    EXPECT_EQ(actor.getActionCount(), 0);
}

} // namespace
