// The music manager over a bank of scripted tracks: the play rule with its delays, stop and
// stopMusic, the in-game loop's first start and its random pick by skin, the beat clock, the
// pause counter, and running without a bank or with an unreadable one.
#include "tests/game/sound/ManagerBanks.h"

#include "engine/audio/SoundBank.h"
#include "engine/core/hash/HashedName.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Kesto;

namespace {

// Exposes the measured playback times.
class TimedMusic : public MusicManager {
public:
    using MusicManager::setTimes;
};

// Holds a music manager that is loaded and started over the scripted tracks; the tests move its
// time on through run or execute.
class Music : public SoundTest::ManagerBanks {
protected:
    void SetUp() override {
        ManagerBanks::SetUp();
        writeMusicBank();
        music.load();
        music.start();
    }
    // The skin query is static, so one set by a test would otherwise still answer in the next. The
    // bank is unloaded while the base fixture is still up.
    void TearDown() override {
        MusicManager::setSkinKindQuery(nullptr);
        music.unload();
        ManagerBanks::TearDown();
    }
    // Runs frames of the step (the bank starts requests at its next update).
    std::vector<std::string> run(int64_t ms, int64_t step = 10) {
        // Time advances in whole steps, so 490 ms is 49 frames of 10. The closing frame of 0 lets
        // a request made in the last step start without adding time.
        for (int64_t t = 0; t < ms; t += step) music.execute(step);
        music.execute(0);
        return started();
    }
    // A seed whose first rand() mod 10 is below 7 (low) or not.
    static unsigned seedFor(bool low) {
        // Searches upwards and returns the first seed that fits. The search itself uses up draws,
        // so the caller has to seed again with the result.
        for (unsigned seed = 1;; ++seed) {
            std::srand(seed);
            if ((std::rand() % 10 < 7) == low) return seed;
        }
    }

    TimedMusic music;
};

TEST_F(Music, TrackNamesAreRegistered) {
    for (const std::string& name : SoundTest::trackNames()) EXPECT_STREQ(lookupHashedName(djb2Hash(name.c_str())), name.c_str());
    EXPECT_EQ(MusicManager::getInstance(), &music);
}

// A request for the track that is already current is ignored, so the music does not jump back to
// its beginning.
TEST_F(Music, MenuLoopTwiceDoesNotRestart) {
    music.playMenuLoop(0);
    EXPECT_EQ(run(10), std::vector<std::string>{"menu_loop"});
    music.playMenuLoop(0);
    EXPECT_EQ(run(10), std::vector<std::string>{});
    EXPECT_TRUE(newLines().empty());
}

// The parameter tells whether the menu loop is asked for again while the splash loop is waiting.
class DelayedSplash : public Music, public testing::WithParamInterface<bool> {};

TEST_P(DelayedSplash, StartsAfterItsDelayOfFrames) {
    music.playMenuLoop(0);
    run(10);
    music.playSplashLoop(500);
    // The new request must neither start the menu loop nor cancel the waiting splash loop.
    if (GetParam()) music.playMenuLoop(0);
    // 49 frames make 490 ms and nothing may start; the fiftieth reaches the delay of 500.
    EXPECT_TRUE(run(490).empty());
    EXPECT_EQ(run(10), std::vector<std::string>{"splash_loop"});
    EXPECT_EQ(music.getCurrentMusicId(), MusicManager::idOf(MusicManager::Track::SplashLoop));
}
INSTANTIATE_TEST_SUITE_P(Table, DelayedSplash, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "MenuLoopBetween" : "Alone"; });

// After stop the menu loop still counts as current, so asking for it again is ignored even though
// it is silent. stopMusic sets the current id to 0, and the same request then starts it.
TEST_F(Music, StopKeepsTheTrackAndStopMusicForgetsIt) {
    music.playMenuLoop(0);
    run(10);
    music.stop();
    EXPECT_EQ(newLines(), std::vector<std::string>{"menu_loop stop"});
    music.playMenuLoop(0);
    EXPECT_TRUE(run(10).empty());
    music.stopMusic();
    EXPECT_EQ(music.getCurrentMusicId(), 0u);
    music.playMenuLoop(0);
    EXPECT_EQ(run(10), std::vector<std::string>{"menu_loop"});
}

TEST_F(Music, FirstIngameLoopWaitsItsDelayLaterOnesStartAtOnce) {
    music.playIngameLoop(300);
    EXPECT_TRUE(run(290).empty());
    EXPECT_EQ(run(10), std::vector<std::string>{"ingame_loop"});
    // A draw below 7 picks ingame_loop, the track already playing, so its second start shows that
    // this call does not apply the rule for the current track.
    std::srand(seedFor(true));
    // The delay of 5000 counts only for the first in-game loop; here the track starts within 10
    // ms.
    music.playIngameLoop(5000);
    EXPECT_EQ(run(10), std::vector<std::string>{"ingame_loop"}); // restarted though current
}

struct PickCase {
    const char* name;
    // What the skin query answers during the case.
    int32_t kind;
    // Whether the first draw modulo 10 is below 7.
    bool low;
    const char* track; // null: nothing starts
};

class IngamePick : public Music, public testing::WithParamInterface<PickCase> {};

// At namespace scope so that the query lambda can read it without a capture.
int32_t g_kind = 0;

TEST_P(IngamePick, FollowsTheDrawAndTheSkin) {
    // Uses up the first start, which follows its own rule; the pick by draw and skin applies from
    // the second call on.
    music.playIngameLoop(0);
    run(10);
    g_kind = GetParam().kind;
    MusicManager::setSkinKindQuery([] { return g_kind; });
    // Seeded directly before the call, so that the manager's draw is the one seedFor tested.
    std::srand(seedFor(GetParam().low));
    music.playIngameLoop(0);
    const std::vector<std::string> expected = GetParam().track ? std::vector<std::string>{GetParam().track}
                                                               : std::vector<std::string>{};
    EXPECT_EQ(run(10), expected);
}

// A low draw gives ingame_loop. A high draw gives ingame_loop_2, or ingame_loop_3 for kind 1.
// Kinds outside 0 to 3 start nothing, whichever way the draw falls.
const PickCase kPicks[] = {
    {"JellyLow", 0, true, "ingame_loop"},
    {"JellyHigh", 0, false, "ingame_loop_2"},
    {"TotemLow", 1, true, "ingame_loop"},
    {"TotemHigh", 1, false, "ingame_loop_3"},
    {"RetroHigh", 2, false, "ingame_loop_2"},
    {"ChristmasHigh", 3, false, "ingame_loop_2"},
    {"UnknownKind", 4, false, nullptr},
    {"NegativeKind", -1, true, nullptr},
};
INSTANTIATE_TEST_SUITE_P(Table, IngamePick, testing::ValuesIn(kPicks),
                         [](const testing::TestParamInfo<PickCase>& i) { return std::string(i.param.name); });

struct BeatCase {
    const char* name;
    // Playback times in milliseconds, of the frame before and of this one.
    int64_t previous, current;
    bool elapsed;
};

class BeatClock : public Music, public testing::WithParamInterface<BeatCase> {};

TEST_P(BeatClock, CrossesAtMultiplesOfTheBeat) {
    music.setTimes(GetParam().previous, GetParam().current);
    EXPECT_EQ(music.hasBeatElapsed(), GetParam().elapsed);
}

// A beat lasts 1412 ms and has elapsed when the two times fall into different beats. 1400 and 1420
// give the quotients 0 and 1; 1420 and 1440 both give 1. A loop that restarts goes from 1 back to
// 0, which counts as well.
const BeatCase kBeats[] = {
    {"AcrossTheFirst", 1400, 1420, true},
    {"WithinTheSecond", 1420, 1440, false},
    {"LoopRestart", 2800, 10, true},
    {"OnTheBoundary", 1411, 1412, true},
    {"Standing", 500, 500, false},
};
INSTANTIATE_TEST_SUITE_P(Table, BeatClock, testing::ValuesIn(kBeats),
                         [](const testing::TestParamInfo<BeatCase>& i) { return std::string(i.param.name); });

TEST_F(Music, BeatPositionFollowsThePlaybackTime) {
    music.setTimes(0, 2824);
    EXPECT_FLOAT_EQ(music.getBeatPosition(), 2.0f);
    // Measured from the track's player: 10 ms frames of 1412 ms give one beat each lap.
    music.playMenuLoop(0);
    // 300 frames of 10 ms reach about 3000 ms, which passes 1412 and 2824 but not 4236, hence two
    // beats. The time may be off by one frame.
    int beats = 0;
    for (int i = 0; i < 300; ++i) {
        music.execute(10);
        beats += music.hasBeatElapsed() ? 1 : 0;
    }
    EXPECT_NEAR(static_cast<double>(music.getCurrentTime()), 3000.0, 10.0);
    EXPECT_EQ(beats, 2);
}

TEST_F(Music, PausesNestAndResumeOnce) {
    music.playMenuLoop(0);
    run(10);
    music.pushPause();
    music.pushPause();
    music.popPause();
    EXPECT_TRUE(music.isMusicPaused());
    music.popPause();
    // One pop more than there were pushes: the counter stays at 0, and the next push would pause
    // again.
    music.popPause();
    EXPECT_FALSE(music.isMusicPaused());
    EXPECT_EQ(music.getPauseCount(), 0);
}

TEST_F(Music, WithoutABankNothingPlaysAndTheBeatKeepsItsAnswer) {
    // Set before the unload: the pair crosses 1412, and since execute measures nothing without a
    // bank, the answer is still true at the end.
    music.setTimes(1400, 1420);
    music.unload();
    music.playMenuLoop(0);
    music.playIngameLoop(0);
    // The second call goes through the random pick, which the first one does not reach.
    music.playIngameLoop(0);
    music.stopMusic();
    music.stop();
    music.pushPause();
    EXPECT_EQ(music.execute(16), -1);
    EXPECT_TRUE(started().empty());
    EXPECT_TRUE(music.hasBeatElapsed());
}

TEST_F(Music, AnUnreadableBankIsNamedAndStaysSilent) {
    // Overwrites the bank that SetUp loaded, and the second load then has to take the new text
    // instead of keeping the old tracks.
    writeBank("sfx/loops/bank_music.lua", "sound_bank = {{{");
    testing::internal::CaptureStdout();
    music.load();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("sound bank sfx/loops/bank_music did not load"), std::string::npos) << log;
    music.playMenuLoop(0);
    EXPECT_EQ(music.getCurrentHandle(), SoundBank::kNoHandle);
    EXPECT_TRUE(run(100).empty());
}

} // namespace
