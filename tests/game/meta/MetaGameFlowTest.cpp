// Whole matches from the meta state: the bots play a battle to its end and back to the main menu,
// and the same seed and input replay the same match.

#include "game/meta/MetaMatchFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace MetaTest;

// Player 1 on the keyboard stays idle; the bots play the battle to its end, the win screen's
// stand-in leaves, and the leaving state fills its bar over two seconds before the main menu.
TEST_F(MetaMatch, TheBattlePlaysToItsEndAndTheWinScreenLeadsBackToTheMainMenu) {
    MetaStateMgr& meta = make();
    SaveGame::get().getProgression().m_hasRedRules = true;
    enter(9);
    run(46, 4000);
    ASSERT_EQ(meta.getCurrentState(), 46u);
    GameEngine& engine = meta.getGameViewMgr().getEngine();
    EXPECT_TRUE(meta.isCountdownStarted());
    std::vector<uint32_t> road;
    int64_t leavingMs = 0;
    for (int frame = 0; frame < 30000 && meta.getCurrentState() != 9u; ++frame) {
        meta.update(16);
        paintGame();
        if (road.empty() || road.back() != meta.getCurrentState()) road.push_back(meta.getCurrentState());
        if (meta.getCurrentState() == 57u) leavingMs += 16;
    }
    EXPECT_EQ(road, (std::vector<uint32_t>{46, 57, 9}));
    EXPECT_GE(leavingMs, MetaStateMgr::kLeavingMs);
    EXPECT_FALSE(meta.isLevelInstantiated());
    EXPECT_EQ(engine.getLevel(), nullptr);
}

// Quick play into the battle, then frames of play: the events posted on the way, the match seed and
// the engine's random state at the end. The meta state and its events are dropped after.
struct PlayedMatch {
    std::vector<std::string> posted;
    uint32_t seed = 0;
    uint32_t random = 0;
};

class ReplayedMatch : public MetaMatch {
protected:
    PlayedMatch play(int frames) {
        // What a match leaves for the next one: the battle's level bag, the slots' round, the skin
        // in force and the setup's rotating skin (drawn when the setup is made).
        BattleRules::instance().reset();
        PlayerSlots::get().resetRoundCounters();
        currentCubeSkinSetting() = CubeSkinSetting{};
        // The next skin's colour is drawn with the process's rand() before the match seed is known.
        std::srand(1);
        SaveGame::get().resetProfiles();
        SaveGame::get().getProgression().m_hasRedRules = true;
        UserData::get().reset();
        UserData::get().m_online.online = 0;
        UserData::get().currentSetup.rules.skinTypeRandomPool = 0;
        for (int32_t n = 1; n <= PlayerServices::kPlayerCount; ++n) PlayerServices::get().setPlayerDevice(n, PlayerServices::kNoDevice);
        MetaStateMgr& meta = make();
        enter(9);
        run(46, 4000);
        EXPECT_EQ(meta.getCurrentState(), 46u);
        for (int frame = 0; frame < frames; ++frame) {
            meta.update(16);
            paintGame();
        }
        PlayedMatch played;
        played.seed = meta.getMatchSeed();
        played.random = static_cast<uint32_t>(*meta.getGameViewMgr().getEngine().getRandomState());
        played.posted = m_events->takePosted();
        EventMgr::setInstance(nullptr);
        m_events.reset();
        m_meta.reset();
        return played;
    }
};

TEST_F(ReplayedMatch, TheSameSeedAndInputPostTheSameEvents) {
    const PlayedMatch first = play(300);
    const PlayedMatch second = play(300);
    ASSERT_FALSE(first.posted.empty());
    EXPECT_EQ(first.seed, second.seed);
    EXPECT_EQ(first.posted, second.posted);
    EXPECT_EQ(first.random, second.random);
}

} // namespace
