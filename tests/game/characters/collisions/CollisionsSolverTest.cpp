/*
 * Runs the swept collision solver on small hand-made scenes and checks contacts, contact times,
 * final positions and iteration counts. Response pairs are set first, then bodies are added and
 * solved, and the resolved contacts are read back. Contact times are fractions of the step, from 0
 * at the start to 1 at the end. The response table, the start contact setting and the tile grid
 * with its consumed flags last from one solve to the next, so each test begins with a fresh
 * solver.
 */
#include "game/characters/collisions/CollisionsSolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using Kesto::AARectangle;
using Kesto::Vector2;

namespace {

constexpr CollisionResponse kDetect{CollisionResponse::Detect, 0.0f};
constexpr CollisionResponse kSlide{CollisionResponse::Slide, 0.0f};
constexpr CollisionResponse kStop{CollisionResponse::Stop, 0.0f};
constexpr CollisionResponse kRemove{CollisionResponse::StopAndRemove, 0.0f};
constexpr CollisionResponse kIgnore{CollisionResponse::Ignore, 0.0f};

// A body whose box starts at box and moves by delta; its position is the box centre.
CollisionBody makeBody(int64_t owner, const AARectangle& box, const Vector2& delta, uint8_t type, bool active = true,
                       bool staticColl = false) {
    CollisionBody b;
    b.owner = owner;
    b.startBox = box;
    b.endBox = box.translated(delta);
    // All four sides get the same type; tests that need sides to differ overwrite single fields
    // afterwards.
    b.leftType = b.rightType = b.topType = b.bottomType = type;
    b.active = active ? 1 : 0;
    b.staticColl = staticColl ? 1 : 0;
    // Box (0, 0, 1, 1) with delta (2, 0) gives startPos (0.5, 0.5) and endPos (2.5, 0.5). Expected
    // positions in the tests are therefore box centres, not corners.
    b.startPos = Vector2((box.minX + box.maxX) * 0.5f, (box.minY + box.maxY) * 0.5f);
    b.endPos = b.startPos + delta;
    return b;
}

class CollisionsSolverTest : public testing::Test {
protected:
    void SetUp() override {
        solver = std::make_unique<CollisionsSolver>();
        // Has to come before any setPairResponses, because setting the type count empties the
        // response table. With a count of 8 the usable types are 0 to 7.
        solver->setTypeCount(8);
        solver->setWorldSize({20, 20});
    }
    const InlineVector<CollisionContact, 256>& solve(const std::vector<CollisionBody>& bodies) {
        // Drops the bodies of the previous solve but not the responses or the consumed tiles.
        // Callers read the returned reference before they solve again.
        solver->clearBodies();
        for (const CollisionBody& b : bodies) solver->addBody(b);
        solver->solve();
        return solver->getResolvedContacts();
    }

    std::unique_ptr<CollisionsSolver> solver;
};

TEST_F(CollisionsSolverTest, TheTableStaysSymmetricAndUnsetPairsIgnore) {
    // The first response belongs to type 1 when it meets 2, the second to type 2 when it meets 1.
    solver->setPairResponses(1, 2, kRemove, kDetect);
    EXPECT_EQ(solver->getResponse(1, 2).code, CollisionResponse::StopAndRemove);
    EXPECT_EQ(solver->getResponse(2, 1).code, CollisionResponse::Detect);
    EXPECT_EQ(solver->getResponse(1, 3).code, CollisionResponse::Ignore);
    // With equal types both responses land in the same table entry, so the one written last stays.
    solver->setPairResponses(4, 4, kStop, kDetect); // the second write wins
    EXPECT_EQ(solver->getResponse(4, 4).code, CollisionResponse::Detect);
    // Types outside the type count (or the table) never collide.
    solver->setPairResponses(9, 1, kStop, kStop);
    solver->setPairResponses(40, 1, kStop, kStop);
    EXPECT_EQ(solver->getResponse(9, 1).code, CollisionResponse::Ignore);
    EXPECT_EQ(solver->getResponse(40, 1).code, CollisionResponse::Ignore);
    // Setting the count again clears the pairs, even though the number is the same.
    solver->setTypeCount(8);
    EXPECT_EQ(solver->getResponse(1, 2).code, CollisionResponse::Ignore);
}

// Swept cases: body 0 moves, the others stand still unless a delta is given.
TEST_F(CollisionsSolverTest, SweptContactsByCase) {
    solver->setPairResponses(1, 2, kDetect, kDetect);
    solver->setPairResponses(1, 3, kRemove, kDetect);
    solver->setPairResponses(1, 4, kSlide, kStop);
    solver->setPairResponses(5, 1, kStop, kStop);
    const AARectangle unit(0, 0, 1, 1);
    // Times follow from gap / closing distance. A right side at x = 1 moving by 2 reaches a box at
    // 1.5 at 0.5 / 2 = 0.25, and one at 1.6 at 0.3. Two movers with a gap of 2 and a closing
    // distance of 4 meet at 0.5.
    const struct Case {
        const char* name;
        std::vector<CollisionBody> bodies;
        bool excludeStart;
        size_t contacts;
        // Contacts at one moment share an iteration, and a last iteration finds nothing more: two
        // contacts at 0.25 need 2, contacts at 0.25 and 0.3 need 3. A contact at time 1 leaves no
        // time for another search, so that case ends after 1.
        uint32_t iterations;
        float firstTime;
        // Detect lets the body reach its full end position, while stop leaves it at the contact:
        // centre 0.5 + 0.25 * 2 = 1.0. Slide loses only the motion into the wall, so delta (2, 1)
        // ends at x = 1.0 but y = 1.5.
        Vector2 finalPosition; // of body 0
    } cases[] = {
        {"no bodies", {}, true, 0, 1, 0.0f, {0, 0}},
        {"two contacts at one time",
         {makeBody(0, {0, 0, 1, 3}, {2, 0}, 1), makeBody(1, {1.5f, 0, 2.5f, 1}, {}, 2, false),
          makeBody(2, {1.5f, 2, 2.5f, 3}, {}, 2, false)},
         true,
         2,
         2,
         0.25f,
         {2.5f, 1.5f}},
        {"a later contact takes its own iteration",
         {makeBody(0, {0, 0, 1, 3}, {2, 0}, 1), makeBody(1, {1.5f, 0, 2.5f, 1}, {}, 2, false),
          makeBody(2, {1.6f, 2, 2.5f, 3}, {}, 2, false)},
         true,
         2,
         3,
         0.25f,
         {2.5f, 1.5f}},
        {"moving away from an overlapping box", {makeBody(0, unit, {-1, 0}, 1), makeBody(1, {0.5f, 0, 1.5f, 1}, {}, 2, false)}, false, 0, 1, 0.0f, {-0.5f, 0.5f}},
        {"touching start boxes, start contacts excluded", {makeBody(0, unit, {1, 0}, 1), makeBody(1, {1, 0, 2, 1}, {}, 3, false)}, true, 0, 1, 0.0f, {1.5f, 0.5f}},
        {"touching start boxes, start contacts allowed", {makeBody(0, unit, {1, 0}, 1), makeBody(1, {1, 0, 2, 1}, {}, 3, false)}, false, 1, 2, 0.0f, {0.5f, 0.5f}},
        {"a contact at the very end of the step ends the solve",
         {makeBody(0, unit, {1, 0}, 1), makeBody(1, {2, 0, 3, 1}, {}, 2, false)},
         false,
         1,
         1,
         1.0f,
         {1.5f, 0.5f}},
        {"equal owners never meet", {makeBody(7, unit, {2, 0}, 1), makeBody(7, {1.5f, 0, 2.5f, 1}, {}, 2, false)}, true, 0, 1, 0.0f, {2.5f, 0.5f}},
        {"stop and remove", {makeBody(0, unit, {2, 0}, 1), makeBody(1, {1.5f, 0, 2.5f, 1}, {}, 3, false)}, true, 1, 2, 0.25f, {1.0f, 0.5f}},
        {"slide keeps the motion along the wall",
         {makeBody(0, unit, {2, 1}, 1), makeBody(1, {1.5f, -5, 2.5f, 5}, {}, 4, false)},
         true,
         1,
         2,
         0.25f,
         {1.0f, 1.5f}},
        {"two movers meet halfway and both stop",
         {makeBody(0, unit, {2, 0}, 5), makeBody(1, {3, 0, 4, 1}, {-2, 0}, 1)},
         true,
         1,
         2,
         0.5f,
         {1.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting stays in the solver between cases, so it is written again for each one.
        solver->setExcludeStartContacts(c.excludeStart);
        const auto& resolved = solve(c.bodies);
        // Must be an ASSERT, since resolved[0] is read below. A failure here also ends the
        // remaining cases.
        ASSERT_EQ(resolved.size(), c.contacts);
        EXPECT_EQ(solver->getIterationCount(), c.iterations);
        if (c.contacts) {
            EXPECT_FLOAT_EQ(resolved[0].time, c.firstTime);
        }
        // The first case has no body 0 to ask for a position.
        if (!c.bodies.empty()) {
            const Vector2 p = solver->getFinalPosition(0);
            EXPECT_FLOAT_EQ(p.x, c.finalPosition.x);
            EXPECT_FLOAT_EQ(p.y, c.finalPosition.y);
        }
    }
}

TEST_F(CollisionsSolverTest, ContactsRecordBothPartiesAfterTheirResponses) {
    solver->setPairResponses(5, 1, kStop, kStop);
    const auto& resolved = solve({makeBody(0, {0, 0, 1, 1}, {2, 0}, 5), makeBody(1, {3, 0, 4, 1}, {-2, 0}, 1)});
    ASSERT_EQ(resolved.size(), 1u);
    const CollisionContact& c = resolved[0];
    EXPECT_EQ(c.body, 0);
    EXPECT_EQ(c.kind, CollisionContact::Body);
    EXPECT_EQ(c.other, 1);
    EXPECT_EQ(c.normal, Vector2(-1, 0)); // from the other party towards the body
    EXPECT_EQ(c.bodyType, 5);
    EXPECT_EQ(c.otherType, 1);
    // Both positions are taken after the stop. The gap of 2 closes at 4 per step, so they meet at
    // 0.5: body 0 moves from x = 0.5 to 1.5 and body 1 from 3.5 to 2.5.
    EXPECT_EQ(c.bodyPosition, Vector2(1.5f, 0.5f));
    EXPECT_EQ(c.otherPosition, Vector2(2.5f, 0.5f));
    EXPECT_EQ(solver->getFinalPosition(1), Vector2(2.5f, 0.5f));
    // The sum is zero only if neither party was removed, so one check covers both flags.
    EXPECT_EQ(c.bodyRemoved + c.otherRemoved, 0);
}

TEST_F(CollisionsSolverTest, ARemovedBodyTakesPartInNoLaterIteration) {
    // Body 0 is removed by body 1 at t = 0.25; body 2 then sweeps through where body 0 stopped.
    // Removed, it is found again only in the same iteration; merely stopped, body 2 hits it.
    solver->setPairResponses(1, 3, kStop, kStop);
    for (const CollisionResponse first : {kRemove, kStop}) {
        // Overwrites the pair from the previous round, so the two rounds differ only in what body
        // 0 does at its first contact.
        solver->setPairResponses(1, 2, first, kDetect);
        const auto& resolved = solve({makeBody(0, {0, 0, 1, 1}, {2, 0}, 1), makeBody(1, {1.5f, 0, 2.5f, 1}, {}, 2, false),
                                      makeBody(2, {0.5f, 3, 1.5f, 4}, {0, -4}, 3)});
        SCOPED_TRACE(first.code);
        if (first.code == CollisionResponse::StopAndRemove) {
            ASSERT_EQ(resolved.size(), 1u);
            EXPECT_EQ(resolved[0].bodyRemoved, 1);
            // Nothing stands in the way, so body 2 makes its whole move: y = 3.5 - 4 = -0.5. Its
            // pair with body 1, types (3, 2), is unset and ignored.
            EXPECT_EQ(solver->getFinalPosition(2), Vector2(1.0f, -0.5f));
        } else {
            ASSERT_EQ(resolved.size(), 2u);
            EXPECT_EQ(resolved[1].body, 0); // both active: the lower index tests the pair
            EXPECT_EQ(resolved[1].other, 2);
            // Body 0 rests with its top at y = 1. Body 2 starts with its bottom at 3 and moves
            // down by 4, so it touches after 2 / 4 of the step.
            EXPECT_FLOAT_EQ(resolved[1].time, 0.5f);
        }
    }
}

TEST_F(CollisionsSolverTest, StartOverlapUsesTheBottomTypesAndSkipsTheSideTests) {
    solver->setExcludeStartContacts(false);
    solver->setPairResponses(5, 6, kDetect, kRemove);
    // The side types get a different answer from the bottom types, so a contact found by the side
    // tests would show Stop here instead of a removal.
    solver->setPairResponses(1, 2, kStop, kStop);
    CollisionBody a = makeBody(0, {0, 0, 1, 1}, {2, 0}, 1, true, true);
    a.bottomType = 5;
    CollisionBody b = makeBody(1, {0.5f, 0.5f, 1.5f, 1.5f}, {}, 2, false);
    b.bottomType = 6;
    const auto& resolved = solve({a, b});
    ASSERT_EQ(resolved.size(), 1u);
    EXPECT_EQ(resolved[0].time, 0.0f);
    // Boxes that already overlap have no side of first touch, so the normal is zero and the time
    // is 0.
    EXPECT_EQ(resolved[0].normal, Vector2(0, 0));
    EXPECT_EQ(resolved[0].bodyType, 5);
    EXPECT_EQ(resolved[0].otherType, 6);
    EXPECT_EQ(resolved[0].otherRemoved, 1);
    // Without the start-overlap rule overlapping boxes give nothing.
    a.staticColl = 0;
    EXPECT_EQ(solve({a, b}).size(), 0u);
}

TEST_F(CollisionsSolverTest, AnIgnoreOnTheFirstSideSkipsThePair) {
    // Both bodies carry one type on all sides, so at first every side pair finds this entry. Type
    // 7 lies within the type count but has no responses set, which is why it counts as Ignore.
    solver->setPairResponses(1, 2, kDetect, kDetect);
    CollisionBody a = makeBody(0, {0, 0, 1, 1}, {2, 0}, 1); // meets b with its right side
    const CollisionBody b = makeBody(1, {1.5f, 0, 2.5f, 1}, {}, 2, false);
    EXPECT_EQ(solve({a, b}).size(), 1u);
    a.topType = 7; // (7, 2) ignores: the pair test stops before the right side is tried
    EXPECT_EQ(solve({a, b}).size(), 0u);
}

TEST_F(CollisionsSolverTest, PairsThatKeepMeetingAtOneMomentCannotHoldTheSolve) {
    // A start overlap answered by Stop on both sides is reported once.
    solver->setPairResponses(1, 1, kStop, kStop);
    const auto& once = solve({makeBody(0, {0, 0, 1, 1}, {1, 0}, 1, true, true), makeBody(1, {0.5f, 0, 1.5f, 1}, {}, 1, false)});
    EXPECT_EQ(once.size(), 1u);
    // One iteration reports the overlap and the next finds nothing.
    EXPECT_EQ(solver->getIterationCount(), 2u);
    // Touching boxes answered by Detect on both sides meet again at c = 0 in every iteration
    // while start contacts are accepted: the iteration cap ends the solve.
    solver->setExcludeStartContacts(false);
    solver->setPairResponses(1, 2, kDetect, kDetect);
    const auto& capped = solve({makeBody(0, {0, 0, 1, 1}, {1, 0}, 1), makeBody(1, {1, 0, 2, 1}, {}, 2, false)});
    // The cap grows with the number of bodies, here two. Each iteration resolves one contact, so
    // the contact count equals the cap as well.
    const uint32_t cap = CollisionsSolver::kMinIterations + 2 * CollisionsSolver::kIterationsPerBody;
    EXPECT_EQ(solver->getIterationCount(), cap);
    EXPECT_EQ(capped.size(), cap);
    // Running into the cap does not cost the body its motion: under Detect it still ends at 0.5 +
    // 1 = 1.5.
    EXPECT_EQ(solver->getFinalPosition(0), Vector2(1.5f, 0.5f));
}

TEST_F(CollisionsSolverTest, AResponseValuePushesBackByWhatTheGapLacks) {
    // The state is built by hand, so the response is checked without a solve: the box is centred
    // on contactPos, and endPos lies behind it.
    CollisionsSolver::BodyState state;
    state.contactPos = Vector2(2, 0);
    state.boxAtContact = AARectangle(1.5f, -0.5f, 2.5f, 0.5f);
    state.endPos = Vector2(1, 0);
    // The response asks for a distance of 0.5 and the gap is already 0.1, so the body is pushed
    // 0.4 along the normal: contactPos.x goes from 2 to 2.4 and the box moves with it. Stop then
    // sets endPos to the pushed position.
    CollisionsSolver::applyResponse(state, {CollisionResponse::Stop, 0.5f}, Vector2(1, 0), Vector2(), 0.1f);
    EXPECT_FLOAT_EQ(state.contactPos.x, 2.4f);
    EXPECT_FLOAT_EQ(state.boxAtContact.minX, 1.9f);
    EXPECT_EQ(state.endPos, state.contactPos);
    // The game's responses (value 0) never push; Detect never moves the body.
    CollisionsSolver::BodyState other = state;
    // A gap larger than the value must not pull the body back: 0 - 0.1 is negative and leaves the
    // position alone.
    CollisionsSolver::applyResponse(other, kStop, Vector2(1, 0), Vector2(), 0.1f);
    EXPECT_EQ(other.contactPos, state.contactPos);
    CollisionsSolver::applyResponse(other, {CollisionResponse::Detect, 5.0f}, Vector2(1, 0), Vector2(3, 0), 0.0f);
    EXPECT_EQ(other.contactPos, state.contactPos);
    // A sliding partner coming on along the normal carries a stopped body along.
    CollisionsSolver::applyResponse(other, kStop, Vector2(1, 0), Vector2(0.5f, 7), 0.0f);
    // Only the partner's motion along the normal counts: 2.4 + 0.5 = 2.9, and its 7 in y is
    // dropped.
    EXPECT_FLOAT_EQ(other.endPos.x, 2.9f);
    EXPECT_FLOAT_EQ(other.endPos.y, 0.0f);
}

TEST_F(CollisionsSolverTest, TilesAreEatenOnceAndOnlyCellsInsideTheGridCount) {
    solver->setPairResponses(1, 2, kDetect, kRemove);
    CollisionShape dot;
    // Shape boxes are relative to their cell, so in cell 3 this dot spans x = 3.4 to 3.6.
    dot.box = AARectangle(0.4f, 0.4f, 0.6f, 0.6f);
    dot.leftType = dot.rightType = dot.topType = dot.bottomType = 2;
    ASSERT_EQ(solver->addShape(dot), 0);
    const uint8_t none = CollisionsSolver::kNoShape;
    // A row of 4 cells: dots in cells 0, 1 and 3.
    const uint8_t cells[4] = {0, 0, none, 0};
    solver->setTileGrid(4, 1, {1, 1}, cells);
    // From outside the grid (x < 0) across the whole row.
    const CollisionBody mover = makeBody(0, {-1.5f, 0.25f, -0.5f, 0.75f}, {5, 0}, 1);
    // The right side starts at x = -0.5 and moves by 5. It reaches the dots at 0.4, 1.4 and 3.4 at
    // times 0.18, 0.38 and 0.78, which gives the order 0, 1, 3.
    const auto& resolved = solve({mover});
    ASSERT_EQ(resolved.size(), 3u);
    const uint16_t expected[3] = {0, 1, 3};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(resolved[i].kind, CollisionContact::Tile);
        EXPECT_EQ(resolved[i].other, expected[i]);
        EXPECT_EQ(resolved[i].otherY, 0);
        // A tile contact reports the corner of its cell, not the centre of the dot.
        EXPECT_EQ(resolved[i].otherPosition, Vector2(static_cast<float>(expected[i]), 0));
        EXPECT_TRUE(solver->isConsumed(expected[i], 0));
    }
    EXPECT_EQ(solver->getFinalPosition(0), Vector2(4.0f, 0.5f)); // Detect: the mover goes on
    EXPECT_EQ(solve({mover}).size(), 0u);                        // consumed cells are skipped
    // Brings back cell 1 alone, so the next solve finds exactly one dot and eats it again.
    solver->clearConsumed(1, 0);
    EXPECT_EQ(solve({mover}).size(), 1u);
    solver->setTileGrid(4, 1, {1, 1}, cells); // a new grid clears every flag
    EXPECT_EQ(solve({mover}).size(), 3u);
    // Tiles-only bodies skip bodies; inactive bodies do not search at all.
    CollisionBody passive = mover;
    passive.active = 0;
    // Restores the dots first; otherwise the empty result could come from consumed cells instead
    // of the inactive body.
    solver->setTileGrid(4, 1, {1, 1}, cells);
    EXPECT_EQ(solve({passive}).size(), 0u);
}

TEST_F(CollisionsSolverTest, ShapeIndicesStopAt255) {
    CollisionShape shape;
    // Indices 0 to 254 are handed out. The next shape is refused with kNoShape and the count stays
    // at 255.
    for (int i = 0; i < 255; ++i) ASSERT_EQ(solver->addShape(shape), i);
    EXPECT_EQ(solver->addShape(shape), CollisionsSolver::kNoShape);
    EXPECT_EQ(solver->getShapeCount(), 255u);
    // Reset drops the type count along with the shapes, so types have to be set up again before
    // pairs can collide.
    solver->reset();
    EXPECT_EQ(solver->getShapeCount(), 0u);
    EXPECT_EQ(solver->getTypeCount(), 0u);
}

} // namespace
