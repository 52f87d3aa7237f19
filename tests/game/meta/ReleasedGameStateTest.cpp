/*
 * Checks that a ReleasedGameState without a root element returns -1 from each update.
 */
#include "game/meta/ReleasedGameState.h"

#include <gtest/gtest.h>

TEST(ReleasedGameState, WithoutRootStaysEveryFrame) {
    ReleasedGameState state;
    ASSERT_EQ(state.getRootElement(), nullptr);
    for (int64_t dt : {0, 16, 33, 1000}) EXPECT_EQ(state.update(dt), -1) << dt;
}
