// The 3-2-1 countdown watches its layout's state after every execute and every state set: the
// digits tick (a medium impact and "countdownSecond"), "go" sounds ("countdownGo"), its leaving
// gives a heavy impact and state 6 starts the game. A state already seen repeats nothing, and a
// reset never starts a game. The test layout moves on every 100 ms.

#include "game/hud/Battle321Drawable.h"

#include "tests/game/hud/HudTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Kesto;
using namespace HudTest;

namespace {

// Layouts are found by the hash of their name, worked out here at compile time. Another name gives
// a countdown without a layout, which a later test relies on.
constexpr uint32_t kLayout = djb2Hash("Countdown_battle_set");

class Countdown : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        // The callback stands for the start of the game and only counts. It holds a pointer to
        // this fixture, so the countdown must not outlive it.
        countdown = std::make_unique<Battle321Drawable>([this] { ++gamesStarted; }, kLayout);
        countdown->load();
    }
    void TearDown() override {
        // Stopped and unloaded before the base fixture takes away the sounds and haptics the
        // countdown uses.
        countdown->stopNow();
        countdown->unload();
        countdown.reset();
        HudFixture::TearDown();
    }
    // What the watch has done so far.
    std::string done() const {
        // All five counters go into one string, so each comparison also proves that the effects
        // not expected stayed at zero.
        return "medium " + std::to_string(haptics.medium) + ", heavy " + std::to_string(haptics.heavy) + ", second " +
               std::to_string(played("countdownSecond")) + ", go " + std::to_string(played("countdownGo")) + ", started " +
               std::to_string(gamesStarted);
    }

    std::unique_ptr<Battle321Drawable> countdown;
    int gamesStarted = 0;
};

struct StateCase {
    const char* name;
    int32_t state;
    const char* done;
};

class CountdownStates : public Countdown, public testing::WithParamInterface<StateCase> {};

TEST_P(CountdownStates, EachStateActsOnceWhenFirstSeen) {
    countdown->start();
    // Setting the state is enough to trigger its effect; no frame has to run in between.
    countdown->setState(GetParam().state);
    EXPECT_EQ(done(), GetParam().done);
    countdown->setState(GetParam().state);
    EXPECT_EQ(done(), GetParam().done) << "the state already shown repeats nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CountdownStates,
    testing::Values(StateCase{"Three", 1, "medium 1, heavy 0, second 1, go 0, started 0"},
                    StateCase{"Two", 2, "medium 1, heavy 0, second 1, go 0, started 0"},
                    StateCase{"One", 3, "medium 1, heavy 0, second 1, go 0, started 0"},
                    StateCase{"Go", 4, "medium 0, heavy 0, second 0, go 1, started 0"},
                    StateCase{"GoLeaving", 5, "medium 0, heavy 1, second 0, go 0, started 0"},
                    StateCase{"GameRuns", 6, "medium 0, heavy 0, second 0, go 0, started 1"},
                    StateCase{"NewGameOpening", 7, "medium 0, heavy 0, second 0, go 0, started 0"},
                    StateCase{"Waiting", 0, "medium 0, heavy 0, second 0, go 0, started 0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Countdown, FromStateOneTheLayoutRunsThroughTheDigitsAndGoToTheGame) {
    countdown->start();
    countdown->setState(Battle321Drawable::kStateThree);
    int frames = 0;
    // The frame limit ends the loop if the countdown gets stuck, and the checks below then fail
    // instead of the test hanging.
    while (gamesStarted == 0 && frames < 100) {
        countdown->execute(10);
        ++frames;
    }
    EXPECT_EQ(done(), "medium 3, heavy 1, second 3, go 1, started 1");
    // Five states of 100 ms, each left at the first frame past its time: 11 frames of 10 ms.
    EXPECT_EQ(frames, 55);
    EXPECT_EQ(countdown->getState(), Battle321Drawable::kStateGameRunning);
    // Another 200 ms in the final state, twice the time of one step, must not call the callback
    // again.
    for (int i = 0; i < 20; ++i) countdown->execute(10);
    EXPECT_EQ(gamesStarted, 1) << "the game starts once";
}

TEST_F(Countdown, TheNewGameOpeningLeadsIntoOneAfterItsOwnTime) {
    countdown->start();
    countdown->setState(Battle321Drawable::kStateNewGame);
    // Ten frames of 10 ms make exactly 100 ms. The state changes only when its time is exceeded,
    // so it takes the eleventh frame below.
    for (int i = 0; i < 10; ++i) countdown->execute(10);
    EXPECT_EQ(countdown->getState(), Battle321Drawable::kStateNewGame) << "still within its 100 ms";
    countdown->execute(10);
    EXPECT_EQ(countdown->getState(), Battle321Drawable::kStateThree);
    EXPECT_EQ(done(), "medium 1, heavy 0, second 1, go 0, started 0");
    // From state 1 the run takes 5 states of 11 frames each, so these 55 frames end exactly at the
    // start of the game.
    for (int i = 0; i < 55; ++i) countdown->execute(10);
    EXPECT_EQ(gamesStarted, 1);
}

TEST_F(Countdown, AResetGoesToTheGameStateUnwatchedAndNeverStartsAGame) {
    countdown->start();
    countdown->setState(Battle321Drawable::kStateTwo);
    countdown->reset();
    // A full second of frames, more than a whole countdown takes. The counts must stay at the
    // single digit seen before the reset.
    for (int i = 0; i < 100; ++i) countdown->execute(10);
    EXPECT_EQ(done(), "medium 1, heavy 0, second 1, go 0, started 0");
    EXPECT_NE(countdown->getState(), Battle321Drawable::kStateGameRunning) << "stopped";
    // The next round starts the layout afresh and counts again.
    countdown->start();
    countdown->setState(Battle321Drawable::kStateThree);
    // 60 frames leave a margin of 5 over the 55 that the run to the game needs.
    for (int i = 0; i < 60; ++i) countdown->execute(10);
    EXPECT_EQ(gamesStarted, 1);
}

TEST_F(Countdown, AResetAfterAGameLetsTheNextRoundStartAgain) {
    countdown->start();
    countdown->setState(Battle321Drawable::kStateGameRunning);
    ASSERT_EQ(gamesStarted, 1);
    countdown->reset();
    countdown->execute(10);
    countdown->start();
    // Starting again and running a frame must not count as a new game; that takes a new countdown,
    // which follows below.
    countdown->execute(10);
    EXPECT_EQ(gamesStarted, 1);
    countdown->setState(Battle321Drawable::kStateThree);
    for (int i = 0; i < 60; ++i) countdown->execute(10);
    EXPECT_EQ(gamesStarted, 2);
}

TEST_F(Countdown, WithoutItsLayoutTheCountdownStillLetsTheGameRun) {
    int started = 0;
    Battle321Drawable plain([&started] { ++started; }, djb2Hash("no such layout"));
    EXPECT_EQ(plain.getShownElement(), nullptr);
    plain.start();
    // With no layout there are no timed states to pass through, so the next frame reports the
    // start of the game right away and play is not held up.
    plain.setState(Battle321Drawable::kStateNewGame);
    plain.execute(16);
    EXPECT_EQ(started, 1);
    plain.reset();
    plain.execute(16);
    EXPECT_EQ(started, 1) << "a reset never starts a game";
}

TEST_F(Countdown, WithoutTheSoundManagerTheCountdownGoesOn) {
    // Removed before the countdown starts, so each of its sounds is asked for with no manager
    // present. The haptics must still arrive, three for the three digits.
    m_sounds->unload();
    m_sounds.reset();
    countdown->start();
    countdown->setState(Battle321Drawable::kStateThree);
    for (int i = 0; i < 60; ++i) countdown->execute(10);
    EXPECT_EQ(gamesStarted, 1);
    EXPECT_EQ(haptics.medium, 3);
    // The fixture gets a sound manager again, so its own clean-up finds what its set-up had made.
    m_sounds = std::make_unique<LevelSFXMgr>();
}

} // namespace
