// Game element aggregates: executing, stopping, growing and owning their children, and the
// aggregate whose adds and removes wait for the flush.

#include "engine/app/GameElementAggregate.h"
#include "engine/app/GameElementAggregateOf.h"
#include "support/ProbeElement.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Kesto;

namespace {

using KestoTest::Probe;

// One row: what each child answers, in the order the children are added, and what the aggregate
// should answer.
struct ExecuteCase {
    const char* name;
    std::vector<int32_t> results;
    int32_t expected;
};

// Cases print as their names.
void PrintTo(const ExecuteCase& c, std::ostream* os) { *os << c.name; }

class AggregateExecute : public ::testing::TestWithParam<ExecuteCase> {};

// An answer of -1 means no request. With -1, 2, 5 the second child's 2 is kept and the later 5
// ignored, yet the third child still runs once.
TEST_P(AggregateExecute, AnswersTheFirstRequestAndRunsEveryChild) {
    GameElementAggregate aggregate(false);
    std::vector<std::unique_ptr<Probe>> probes;
    for (int32_t r : GetParam().results) probes.push_back(std::make_unique<Probe>(r));
    for (auto& p : probes) aggregate.add(p.get());
    aggregate.start();
    EXPECT_EQ(aggregate.execute(16), GetParam().expected);
    for (auto& p : probes) EXPECT_EQ(p->executed, 1);
}

// The last row tells 0 from no request: state 0 is a valid target, so a check for a positive
// answer would miss it.
INSTANTIATE_TEST_SUITE_P(Results, AggregateExecute,
                         ::testing::Values(ExecuteCase{"SecondChildAsksFirst", {-1, 2, 5}, 2},
                                           ExecuteCase{"FirstChildAsks", {4, -1}, 4},
                                           ExecuteCase{"NoChildAsks", {-1, -1}, -1},
                                           ExecuteCase{"AskingForStateZero", {-1, 0}, 0}),
                         [](const ::testing::TestParamInfo<ExecuteCase>& info) { return std::string(info.param.name); });

TEST(GameElementAggregate, EmptyOrInactiveRunsNothing) {
    GameElementAggregate empty(false);
    empty.start();
    EXPECT_EQ(empty.execute(16), -1);

    // Never started, so the child's 3 is neither asked for nor returned.
    GameElementAggregate inactive(false);
    Probe child(3);
    inactive.add(&child);
    EXPECT_EQ(inactive.execute(16), -1);
    EXPECT_EQ(child.executed, 0);
}

// One stopped child is not enough while b still runs. After the aggregate's own stop, isStopped
// and isFinished hold although isActive stays true, so the active flag alone does not tell whether
// the children have ended.
TEST(GameElementAggregate, StopWithChildrenLeavesItActiveUntilEveryChildStopped) {
    GameElementAggregate aggregate(false);
    Probe a, b;
    aggregate.add(&a);
    aggregate.add(&b);
    aggregate.start();
    a.stop();
    EXPECT_FALSE(aggregate.isStopped());
    aggregate.stop();
    EXPECT_TRUE(aggregate.isActive());
    EXPECT_TRUE(aggregate.isStopped());
    EXPECT_TRUE(aggregate.isFinished());
}

// Five children fit the first capacity of 5; the sixth makes it 10. In the second aggregate the
// child at index 0 moves to 1 to make room at the front.
TEST(GameElementAggregate, SixthChildDoublesCapacityAndInsertFrontShifts) {
    GameElementAggregate aggregate(false);
    Probe probes[6];
    for (int i = 0; i < 5; ++i) aggregate.add(&probes[i]);
    EXPECT_EQ(aggregate.getChildCapacity(), 5);
    aggregate.add(&probes[5]);
    EXPECT_EQ(aggregate.getChildCapacity(), 10);
    EXPECT_EQ(aggregate.getChildCount(), 6);

    GameElementAggregate front(false);
    front.add(&probes[0]);
    front.insertFront(&probes[1]);
    EXPECT_EQ(front.getChild(0), &probes[1]);
    EXPECT_EQ(front.getChild(1), &probes[0]);
}

TEST(GameElementAggregate, OwnedChildrenAreUsedLoadedAndReleasedByPolicy) {
    int deaths = 0;
    {
        GameElementAggregate aggregate(kPolicyOwned);
        // On the heap because the owned policy deletes its children; the test must not touch one
        // after its removal.
        auto* a = new Probe(-1, &deaths);
        auto* b = new Probe(-1, &deaths);
        aggregate.add(a);
        aggregate.load();
        EXPECT_EQ(a->loads, 1);
        aggregate.add(b); // added while loaded: loaded at once
        EXPECT_EQ(b->loads, 1);

        // Lives on the stack, so applying the owned policy to it would delete an object that was
        // never allocated. Membership has to be settled before release.
        Probe stranger;
        aggregate.remove(&stranger); // not a child: nothing released
        EXPECT_EQ(aggregate.getChildCount(), 2);
        EXPECT_EQ(stranger.unloads, 0);

        aggregate.remove(a); // unloaded and deleted by the owned policy
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(aggregate.getChildCount(), 1);
    }
    // The second death is b, deleted with the aggregate at the end of the scope.
    EXPECT_EQ(deaths, 2);
}

TEST(GameElementAggregate, BoundingBoxIsTheUnionOfTheChildren) {
    GameElementAggregate aggregate(false);
    Probe a, b, c;
    a.box = AARectangle(0, 0, 10, 10);
    b.box = AARectangle(5, -5, 20, 8);
    aggregate.add(&a);
    aggregate.add(&b);
    aggregate.add(&c); // empty box takes no part
    // Boxes are given by their corners: the smaller of 0 and -5 is the top, the larger of 10 and
    // 20 the right edge, and 10 beats 8 below.
    EXPECT_EQ(aggregate.getBoundingBox(), AARectangle(0, -5, 20, 10));
    EXPECT_TRUE(GameElementAggregate(false).getBoundingBox().isEmpty());
}

TEST(GameElementAggregateOf, AddsAndRemovesWaitForTheFlush) {
    // Declared before the container, so the counter outlives the probes that point to it.
    int deaths = 0;
    GameElementAggregateOf<Probe> container(kPolicyOwned);
    auto* a = new Probe(-1, &deaths);
    auto* b = new Probe(7, &deaths);
    container.add(a);
    container.add(b);
    EXPECT_TRUE(container.getChildren().empty());
    container.start();
    container.setActive(true);
    // The child list is still empty while this runs, so b's 7 is not heard until the next execute.
    EXPECT_EQ(container.execute(16), -1); // the adds land after this execute
    ASSERT_EQ(container.getChildren().size(), 2u);
    EXPECT_EQ(container.execute(16), 7);
    // Backwards b comes first and a's -1 after it; the answer is 7 in both directions.
    EXPECT_EQ(container.executeReverse(16), 7);

    container.remove(a);
    Probe stranger;
    container.remove(&stranger);
    // Applies the waiting removals without an execute: a is deleted, while the stranger matches no
    // child and is left alone.
    container.flushPending();
    ASSERT_EQ(container.getChildren().size(), 1u);
    EXPECT_EQ(container.getChildren()[0], b);
    EXPECT_EQ(deaths, 1);
}

} // namespace
