// The game element wrapper: forwarding to its element, defaults when empty, and ownership.

#include "engine/graphics/GameElementWrapper.h"
#include "support/ProbeElement.h"

#include <gtest/gtest.h>

using namespace Kesto;
using KestoTest::Probe;

namespace {

TEST(GameElementWrapper, ForwardsOrAnswersDefaultsWhenEmpty) {
    GameElementWrapper empty;
    EXPECT_EQ(empty.execute(16), -1);
    EXPECT_EQ(empty.getDuration(), -1);
    EXPECT_EQ(empty.getStateIndex(42), -1);
    EXPECT_EQ(empty.getPendingState(), -1);
    EXPECT_TRUE(empty.getBoundingBox().isEmpty());
    EXPECT_FALSE(empty.isStopped());

    // The probe lives on the stack, so this wrapper must leave it alone on destruction. The
    // constructor taking just a pointer forwards load without taking ownership.
    Probe inner(9);
    GameElementWrapper wrapper(&inner);
    EXPECT_EQ(wrapper.execute(16), 9);
    wrapper.load();
    EXPECT_EQ(inner.loads, 1);
    wrapper.setElement(&inner, 0); // load no longer forwarded
    wrapper.load();
    EXPECT_EQ(inner.loads, 1);
}

TEST(GameElementWrapper, DeletesOnlyWhatItOwns) {
    int deaths = 0;
    // The probe adds to deaths when destroyed, so a count of 0 after the inner block shows that
    // the wrapper left it alive.
    Probe* kept = new Probe(-1, &deaths);
    { GameElementWrapper wrapper(kept); }
    EXPECT_EQ(deaths, 0);
    delete kept;
    deaths = 0;
    {
        GameElementWrapper wrapper;
        // With 3 the wrapper owns the probe, and its destructor deletes it at the closing brace.
        wrapper.setElement(new Probe(-1, &deaths), 3);
    }
    EXPECT_EQ(deaths, 1);
}

} // namespace
