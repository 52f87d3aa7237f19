// Two games of their own in one process: what a running game keeps (its tileset data, the smoothing
// its online characters follow, its player tables) is its own, and neither is the application's.

#include "game/characters/movement/MovementServices.h"
#include "game/root/GameEngine.h"
#include "game/world/Tilesets.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct GameState {
    const char* what;
    // The running game's piece of state, as an address that tells two pieces apart.
    std::function<const void*()> of;
};

std::vector<GameState> gameStates() {
    return {
        {"tileset data", [] { return static_cast<const void*>(&Global_GD::get()); }},
        {"receiver smoothing", [] { return static_cast<const void*>(MovementServices::installedReplication()); }},
        {"player names", [] { return static_cast<const void*>(&GameEngine::getPlayerName(0)); }},
    };
}

} // namespace

TEST(TwoGamesStateTest, EachRunningGameKeepsItsOwnState) {
    GameEngine first(GameEngine::Services::OwnGame);
    GameEngine second(GameEngine::Services::OwnGame);
    for (const GameState& state : gameStates()) {
        SCOPED_TRACE(state.what);
        const void* firstOwn = nullptr;
        const void* secondOwn = nullptr;
        {
            auto running = first.run();
            firstOwn = state.of();
        }
        {
            auto running = second.run();
            secondOwn = state.of();
        }
        EXPECT_NE(firstOwn, nullptr);
        EXPECT_NE(secondOwn, nullptr);
        EXPECT_NE(firstOwn, secondOwn);
        EXPECT_NE(state.of(), firstOwn);
        EXPECT_NE(state.of(), secondOwn);
        // The first game finds its own again after the second ran.
        auto running = first.run();
        EXPECT_EQ(state.of(), firstOwn);
    }
}

TEST(TwoGamesStateTest, TilesetAffinitiesWrittenInOneGameStayOutOfTheOther) {
    GameEngine first(GameEngine::Services::OwnGame);
    GameEngine second(GameEngine::Services::OwnGame);
    {
        auto running = first.run();
        Global_GD::get().getAffinities(0x1234u).push_back(7u);
    }
    {
        auto running = second.run();
        EXPECT_TRUE(Global_GD::get().getAffinityTable().empty());
    }
    auto running = first.run();
    ASSERT_EQ(Global_GD::get().getAffinityTable().size(), 1u);
    EXPECT_EQ(Global_GD::get().getAffinityTable()[0].second, std::vector<uint32_t>{7u});
}
