// The level sound manager over a bank of scripted sounds: names and ids, what each effect
// operation plays, the pause counter, running without a bank, the badge and explosion draws, and
// the faults of its content (an unreadable bank, a missing file, requests beyond the slots).
#include "tests/game/sound/ManagerBanks.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/audio/SoundBank.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/threads/Thread.h"
#include "tests/support/FakeManagers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

using namespace Kesto;
using Effect = LevelSFXMgr::Effect;

namespace AudioTest {
// The type name has to match the __type__ that scriptedBank writes into the bank files, since that
// text is what ties a bank entry to this class.
KESTO_DEFINE_CLASS_DESC(ScriptedSound, "Test::ScriptedSound", &Sound::classDesc())
} // namespace AudioTest

namespace {

// Keeps a level sound manager loaded over a bank in which every effect is scripted, so a test can
// compare the log with what it asked for.
class LevelEffects : public SoundTest::ManagerBanks {
protected:
    // The bank file has to be written before load reads it. The last call throws away whatever has
    // been logged so far, so that each test reads only its own starts.
    void SetUp() override {
        ManagerBanks::SetUp();
        writeLevelBank();
        sfx.load();
        sfx.resetPause();
        started();
    }
    // The manager is a member, so it is destroyed only after this method has run. Without the
    // unload here its bank would still be loaded while the base class tears down the audio
    // fixture.
    void TearDown() override {
        sfx.unload();
        ManagerBanks::TearDown();
    }
    // What the operation started (the bank starts requests at its next update).
    std::vector<std::string> startedBy(const std::function<void(LevelSFXMgr&)>& operation) {
        operation(sfx);
        // A step of zero starts the waiting requests without moving the sounds' time on.
        sfx.update(0);
        return started();
    }
    // False covers both a running player and a handle without a player. The bank must be loaded,
    // since the pointer is used unchecked.
    bool playerPaused(uint32_t handle) {
        AudioPlayer* player = sfx.getBank()->getPlayer(handle);
        return player && player->isPaused();
    }

    LevelSFXMgr sfx;
};

TEST_F(LevelEffects, EveryNameIsRegisteredWithItsIdInOrder) {
    ASSERT_EQ(LevelSFXMgr::kEffectCount, 109);
    EXPECT_STREQ(LevelSFXMgr::nameOf(Effect::gulpdotEaten), "gulpdotEaten");
    EXPECT_STREQ(LevelSFXMgr::nameOf(Effect::LeagueBadgesIn5), "LeagueBadgesIn5");
    // The way back from hash to name also shows that the ids differ: if two names shared a hash,
    // the lookup could return only one of them and the other would fail.
    for (const std::string& name : SoundTest::effectNames()) {
        EXPECT_STREQ(lookupHashedName(djb2Hash(name.c_str())), name.c_str());
    }
    EXPECT_EQ(LevelSFXMgr::idOf(Effect::wallBump), djb2Hash("wallBump"));
    EXPECT_EQ(LevelSFXMgr::getInstance(), &sfx);
}

// The expected starts are compared as a list, so their order counts as well as their names.
struct PlayCase {
    const char* name;
    std::function<void(LevelSFXMgr&)> operation;
    std::vector<std::string> started;
};

class LevelEffectPlays : public LevelEffects, public testing::WithParamInterface<PlayCase> {};

TEST_P(LevelEffectPlays, StartExactlyTheirEffects) { EXPECT_EQ(startedBy(GetParam().operation), GetParam().started); }

// Fireworks given 3 or 4 start that many bursts, then as many loops. The counts 0, 1, 5, 7 and
// 0xffffffff start only the first burst and the first loop. An id that is in no bank entry starts
// nothing.
const PlayCase kPlays[] = {
    {"WallBumpLocal", [](LevelSFXMgr& s) { s.playWallBump(true); }, {"wallBump"}},
    {"WallBumpOther", [](LevelSFXMgr& s) { s.playWallBump(false); }, {"wallBumpOther"}},
    {"GulperBumpOther", [](LevelSFXMgr& s) { s.playGulperBump(false); }, {"gulperBumpOther"}},
    {"EatByGhostLocal", [](LevelSFXMgr& s) { s.playEatByGhost(true); }, {"onEatByGhost"}},
    {"DotEatenLocal", [](LevelSFXMgr& s) { s.playDotEatenLocal(); }, {"gulpdotEatenLocal"}},
    {"MedalLoser", [](LevelSFXMgr& s) { s.playPodiumMedalLoser(); }, {"PodiumMedalLooser"}},
    {"FireworksZero", [](LevelSFXMgr& s) { s.playPodiumFireworks(0); }, {"PodiumFirework1", "PodiumFireworkLoop1"}},
    {"FireworksOne", [](LevelSFXMgr& s) { s.playPodiumFireworks(1); }, {"PodiumFirework1", "PodiumFireworkLoop1"}},
    {"FireworksThree",
     [](LevelSFXMgr& s) { s.playPodiumFireworks(3); },
     {"PodiumFirework1", "PodiumFirework2", "PodiumFirework3", "PodiumFireworkLoop1", "PodiumFireworkLoop2",
      "PodiumFireworkLoop3"}},
    {"FireworksFour",
     [](LevelSFXMgr& s) { s.playPodiumFireworks(4); },
     {"PodiumFirework1", "PodiumFirework2", "PodiumFirework3", "PodiumFirework4", "PodiumFireworkLoop1",
      "PodiumFireworkLoop2", "PodiumFireworkLoop3", "PodiumFireworkLoop4"}},
    {"FireworksFive", [](LevelSFXMgr& s) { s.playPodiumFireworks(5); }, {"PodiumFirework1", "PodiumFireworkLoop1"}},
    {"FireworksSeven", [](LevelSFXMgr& s) { s.playPodiumFireworks(7); }, {"PodiumFirework1", "PodiumFireworkLoop1"}},
    {"FireworksHuge", [](LevelSFXMgr& s) { s.playPodiumFireworks(0xffffffffu); }, {"PodiumFirework1", "PodiumFireworkLoop1"}},
    {"ButtonById", [](LevelSFXMgr& s) { s.play(djb2Hash("boxTicked1")); }, {"boxTicked1"}},
    {"UnknownId", [](LevelSFXMgr& s) { s.play(djb2Hash("noSuchEffect")); }, {}},
};
// The case name becomes part of the test name, so it must be unique in the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, LevelEffectPlays, testing::ValuesIn(kPlays),
                         [](const testing::TestParamInfo<PlayCase>& i) { return std::string(i.param.name); });

// The dot effect is left playing throughout: it would show up as an extra stop line if either stop
// reached too far. The start lines were already read by startedBy, so newLines sees the stops
// alone.
TEST_F(LevelEffects, StopsEndOnlyTheirEffects) {
    startedBy([](LevelSFXMgr& s) {
        s.playLaserLoop();
        s.playElectricFieldLoop();
        s.playEnergizerLoop();
        s.playDotEaten();
    });
    sfx.stopLaserLoop();
    EXPECT_EQ(newLines(), std::vector<std::string>{"laserLoop stop"});
    sfx.stopPowerLoops();
    // The energizer loop is stopped first, although the electric field loop was started before it.
    EXPECT_EQ(newLines(), (std::vector<std::string>{"energizerLoop stop", "electricFieldLoop stop"}));
}

// The expected name is worked out from the same draw instead of being written down, so the test
// holds for whatever sequence the library's rand gives. A draw of 6 leaves 2, which is
// airStrikeExplosion03.
TEST_F(LevelEffects, AirStrikeExplosionIsTheDrawModuloFour) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        std::srand(seed);
        const int r = std::rand();
        // Seeding again rewinds the generator, so the manager's first draw is the value just read
        // into r. A further draw in between would shift the result.
        std::srand(seed);
        const std::vector<std::string> names = {"airStrikeExplosion01", "airStrikeExplosion02", "airStrikeExplosion03",
                                                "airStrikeExplosion04"};
        EXPECT_EQ(startedBy([](LevelSFXMgr& s) { s.playAirStrikeExplosion(); }),
                  std::vector<std::string>{names[static_cast<size_t>(r % 4)]})
            << seed;
    }
}

// Replaces the system time with a settable number of microseconds, 1 unless a test changes it.
class MicrosecondClock : public KestoTest::FakeTimeMgr {
public:
    int64_t getSystemTimeUs() override { return us; }
    int64_t us = 1;
};

// The random seed is global state, so it is put to zero before the draw and again afterwards,
// which keeps this test from steering later ones. With the seed at zero, the clock's 1 is what the
// draw starts from.
TEST_F(LevelEffects, BadgeOfTimeSeedOneIsTheSecond) {
    MicrosecondClock clock;
    *getRandomSeed() = 0;
    EXPECT_EQ(startedBy([](LevelSFXMgr& s) { s.playLeagueBadgesIn(); }), std::vector<std::string>{"LeagueBadgesIn2"});
    // One step of the generator turns 1 into 1 * 48271. A second draw would leave another number,
    // so this also shows that the badge takes exactly one.
    EXPECT_EQ(*getRandomSeed(), 48271u);
    *getRandomSeed() = 0;
}

// Pause steps: p push, o pop, s setPaused(true), r setPaused(false), a stopAll.
struct PauseCase {
    const char* name;
    // Run from left to right, one call for each letter.
    const char* steps;
    bool paused;
    // The counter after the last step. Pops beyond the pushes leave it at 0, not below.
    int32_t count;
    bool playerPaused;
};

class LevelEffectPauses : public LevelEffects, public testing::WithParamInterface<PauseCase> {};

// The update comes before the steps because a request gets its player only there, and the pause
// has to be seen on a real player.
TEST_P(LevelEffectPauses, NestAndResumeOnce) {
    const uint32_t handle = sfx.playEnergizerLoop();
    sfx.update(0);
    for (const char* c = GetParam().steps; *c; ++c) {
        switch (*c) {
        case 'p': sfx.pushPause(); break;
        case 'o': sfx.popPause(); break;
        case 's': sfx.setPaused(true); break;
        case 'r': sfx.setPaused(false); break;
        }
    }
    EXPECT_EQ(sfx.isPaused(), GetParam().paused);
    EXPECT_EQ(sfx.getPauseCount(), GetParam().count);
    EXPECT_EQ(playerPaused(handle), GetParam().playerPaused);
}

// In "ppo" the counter goes 1, 2, 1, so the sound stays paused; a second pop brings it to 0 and
// resumes. In "sp" the counter is 1, since setPaused does not count as a push, and in "spo" the
// pop to 0 lifts the pause that setPaused began.
const PauseCase kPauses[] = {
    {"PushPushPop", "ppo", true, 1, true},
    {"SecondPopResumes", "ppoo", false, 0, false},
    {"ThirdPopChangesNothing", "ppooo", false, 0, false},
    {"PopWithoutPush", "o", false, 0, false},
    {"SetPausedThenPushCounts", "sp", true, 1, true},
    {"SetPausedPushPopResumes", "spo", false, 0, false},
};
INSTANTIATE_TEST_SUITE_P(Table, LevelEffectPauses, testing::ValuesIn(kPauses),
                         [](const testing::TestParamInfo<PauseCase>& i) { return std::string(i.param.name); });

// Two pushes are open when everything is stopped. The counter must drop to 0 at once, not wait for
// two pops that may never come.
TEST_F(LevelEffects, StopAllWhilePausedForgetsThePause) {
    const uint32_t handle = sfx.playEnergizerLoop();
    sfx.playDotEaten();
    sfx.update(0);
    sfx.pushPause();
    sfx.pushPause();
    // Drops the lines logged so far, so that only what stopAll causes is compared.
    newLines();
    sfx.stopAll();
    std::vector<std::string> stopped = newLines();
    // Sorted because the order in which the bank ends its players is not part of the check.
    std::sort(stopped.begin(), stopped.end());
    EXPECT_EQ(stopped, (std::vector<std::string>{"energizerLoop stop", "gulpdotEaten stop"}));
    EXPECT_FALSE(sfx.getBank()->isHandleValid(handle));
    EXPECT_FALSE(sfx.isPaused());
    EXPECT_EQ(sfx.getPauseCount(), 0);
    // A pop that arrives late, from a push made before stopAll, must not take the counter below
    // zero.
    sfx.popPause();
    EXPECT_FALSE(sfx.isPaused());
    EXPECT_EQ(sfx.getPauseCount(), 0);
}

// The fixture unloads once more after this test, so unloading twice has to work too. The calls
// whose result is not checked need only return.
TEST_F(LevelEffects, WithoutABankEveryOperationIsSilent) {
    sfx.unload();
    EXPECT_EQ(sfx.getBank(), nullptr);
    EXPECT_EQ(sfx.play(LevelSFXMgr::idOf(Effect::wallBump)), 0u);
    EXPECT_EQ(sfx.playWallBump(true), 0u);
    EXPECT_EQ(sfx.playAirStrikeExplosion(), 0u);
    EXPECT_EQ(sfx.playLeagueBadgesIn(), 0u);
    sfx.playPodiumFireworks(3);
    sfx.stopPodiumFireworks();
    sfx.stopBattleArenaReveal();
    // The pause state belongs to the manager and not to the bank, so it still changes when none is
    // loaded.
    sfx.pushPause();
    EXPECT_TRUE(sfx.isPaused());
    sfx.popPause();
    EXPECT_EQ(sfx.update(16), -1);
    sfx.stopAll();
    EXPECT_TRUE(started().empty());
}

// Covers two different refusals: a full bank answers at once with no handle, while a sound over
// its own limit is turned down later, at the update.
TEST_F(LevelEffects, RequestsBeyondTheSlotsOrTheLimitAreDropped) {
    // Sixty-four slots: the next request finds none.
    std::vector<uint32_t> handles;
    // No update runs in this loop, so a request takes its slot when it is made and not when it
    // starts.
    for (int i = 0; i < 64; ++i) handles.push_back(sfx.playDotEaten());
    for (uint32_t h : handles) EXPECT_NE(h, SoundBank::kNoHandle);
    // Another effect than the one filling the slots, so its refusal comes from the lack of a slot
    // and not from the dot effect's limit.
    EXPECT_EQ(sfx.playWallBump(true), SoundBank::kNoHandle);
    sfx.update(16);
    // Frees the slots for the second half, and the next line discards the starts logged above.
    sfx.stopAll();
    started();
    // A loop sounds once: a second request is refused at the next update.
    sfx.playLaserLoop();
    sfx.playLaserLoop();
    sfx.update(16);
    EXPECT_EQ(started(), std::vector<std::string>{"laserLoop"});
    EXPECT_EQ(startedBy([](LevelSFXMgr& s) { s.playDotEaten(); }), std::vector<std::string>{"gulpdotEaten"});
}

// Has no manager of its own: each test first prepares a faulty bank, then loads a local manager
// while the output is captured.
class LevelBankFaults : public SoundTest::ManagerBanks {};

TEST_F(LevelBankFaults, AnUnreadableBankIsNamedAndStaysSilent) {
    for (const char* text : {"", "sound_bank = { id = "}) {
        // An empty text writes no file, so load finds none; any other text writes a file that
        // breaks off in the middle of the table.
        if (*text) writeBank("sfx/level/bank_level.lua", text);
        LevelSFXMgr sfx;
        testing::internal::CaptureStdout();
        sfx.load();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("sound bank sfx/level/bank_level did not load"), std::string::npos) << log;
        // A failed load still leaves a bank object, unlike unload, after which getBank returns
        // null.
        ASSERT_NE(sfx.getBank(), nullptr);
        EXPECT_EQ(sfx.playWallBump(true), SoundBank::kNoHandle);
        sfx.update(16);
        EXPECT_TRUE(started().empty());
        sfx.unload();
    }
}

TEST_F(LevelBankFaults, AMissingSoundFileSilencesItsEffectAlone) {
    // Ids and entries are paired by position: wallBump gets here.wav and wallBumpOther gets
    // gone.wav.
    writeBank("sfx/level/bank_level.lua", R"(sound_bank = { id = { "wallBump", "wallBumpOther" },
        { __type__ = "Kesto::BaseSound", file = "sfx/level/here.wav" },
        { __type__ = "Kesto::BaseSound", file = "sfx/level/gone.wav" } })");
    // Only the Ogg file is written although the bank names here.wav, and the log must still not
    // complain about here.wav.
    write("sfx/level/here.ogg", "x");
    audio.missing.insert("sfx/level/gone.wav");
    LevelSFXMgr sfx;
    testing::internal::CaptureStdout();
    sfx.load();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("sfx/level/gone.wav, which is missing"), std::string::npos) << log;
    EXPECT_EQ(log.find("here.wav"), std::string::npos) << log;
    // The first and the last match are the same, so the word occurs once and only one file is
    // reported.
    EXPECT_EQ(log.find("missing"), log.rfind("missing")) << log;
    // The silent effect is asked for first, to show that it does not hold up the one after it.
    sfx.playWallBump(false);
    sfx.playWallBump(true);
    sfx.update(16);
    EXPECT_EQ(started(), std::vector<std::string>{"sfx/level/here.wav"});
    sfx.unload();
}

} // namespace
