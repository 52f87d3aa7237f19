// The rules' sound hooks, once the sound services are installed, play their effects and tracks
// through the two managers; uninstalling gives the defaults back.
#include "tests/game/sound/ManagerBanks.h"

#include "game/characters/CharacterServices.h"
#include "game/characters/collisions/CollisionHooks.h"
#include "game/characters/ghosts/GhostServices.h"
#include "game/characters/movement/MovementServices.h"
#include "game/rules/GameModeServices.h"
#include "game/rules/glitch/GlitchServices.h"
#include "game/rules/pellets/PelletServices.h"
#include "game/rules/powers/PowerServices.h"
#include "game/sound/GameSoundServices.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Keeps both managers loaded and the services installed around each test, so a hook fetched
// through any get() ends in a line the test can read back.
class SoundHooks : public SoundTest::ManagerBanks {
protected:
    // The banks are written before the managers load them, and the hooks are installed last, when
    // both managers can already answer.
    void SetUp() override {
        ManagerBanks::SetUp();
        writeLevelBank();
        writeMusicBank();
        sfx.load();
        music.load();
        services.install();
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the hooks are taken away first, so none is routed to a manager
        // whose bank has been unloaded.
        services.uninstall();
        sfx.unload();
        music.unload();
        ManagerBanks::TearDown();
    }
    // Runs the hook, then gives each manager one update of zero length, so a start that waits for
    // an update is carried out without time moving on. The log is read only after both.
    std::vector<std::string> startedBy(const std::function<void()>& hook) {
        hook();
        sfx.update(0);
        music.execute(0);
        return started();
    }

    LevelSFXMgr sfx;
    MusicManager music;
    GameSoundServices services;
};

struct HookCase {
    // Becomes the suffix of the generated test's name, so it must be unique in the table and hold
    // only letters, digits or underscores.
    const char* name;
    std::function<void()> hook;
    std::vector<std::string> started;
};

// Each row runs on a fresh fixture, so a loop started by one row cannot show up in the next.
class SoundHookPlays : public SoundHooks, public testing::WithParamInterface<HookCase> {};

TEST_P(SoundHookPlays, PlayThroughTheManagers) { EXPECT_EQ(startedBy(GetParam().hook), GetParam().started); }

// Where a hook takes a flag, false selects the "Other" variant in the rows here:
// playWallBump(false) expects wallBumpOther. An empty list means that the call must be harmless
// and start nothing, as for an unknown or null pellet sound.
const HookCase kHooks[] = {
    {"PowerUpKill", [] { CharacterServices::get().playPowerUpKill(false); }, {"powerUpKillOther"}},
    {"GulperDeath", [] { CharacterServices::get().playGulperDeath(true); }, {"gulperDeath"}},
    {"Energized", [] { CharacterServices::get().playEnergized3Sec(); }, {"energized3Sec"}},
    {"EatByGhost", [] { CharacterServices::get().playEatByGhost(true); }, {"onEatByGhost"}},
    {"GlitchKill", [] { CharacterServices::get().playGlitchKill(false); }, {"onGlitchKillOther"}},
    {"Revive", [] { CharacterServices::get().playGulperRevive(); }, {"onGulperRevive"}},
    {"TurnIntoGhost", [] { GhostServices::get().playTurnIntoGhost(true); }, {"onTurnIntoGhost"}},
    {"GulperBump", [] { CollisionHooks::get().playGulperBump(true); }, {"gulperBump"}},
    {"DotEaten", [] { CollisionHooks::get().playDotEaten(); }, {"gulpdotEaten"}},
    {"DotEatenLocal", [] { CollisionHooks::get().playDotEatenLocal(); }, {"gulpdotEatenLocal"}},
    {"WallBump", [] { MovementServices::get().playWallBump(false); }, {"wallBumpOther"}},
    {"PelletSound", [] { PelletServices::get().playSound("PowerUpSpawn"); }, {"PowerUpSpawn"}},
    {"PelletUnknownSound", [] { PelletServices::get().playSound("nothing"); }, {}},
    {"PelletNullSound", [] { PelletServices::get().playSound(nullptr); }, {}},
    {"FieldLoop", [] { PowerServices::get().onPowerSound(PowerSound::ElectricFieldLoop); }, {"electricFieldLoop"}},
    {"LaserLoop", [] { PowerServices::get().onPowerSound(PowerSound::LaserLoop); }, {"laserLoop"}},
    {"LaserAttack", [] { PowerServices::get().onPowerSound(PowerSound::LaserAttack); }, {"laserAttack"}},
    {"Winner", [] { GameModeServices::get().playWinnerSound(); }, {"GulperWinner"}},
    {"PlayStart", [] { GameModeServices::get().playPlayStart(); }, {"playStart"}},
    {"HurryLoop", [] { GlitchServices::get().playHurryLoop(); }, {"ingame_hurry_loop"}},
};
INSTANTIATE_TEST_SUITE_P(Table, SoundHookPlays, testing::ValuesIn(kHooks),
                         [](const testing::TestParamInfo<HookCase>& i) { return std::string(i.param.name); });

TEST_F(SoundHooks, StopsAndTheMusicAnswer) {
    // The returned list is dropped on purpose: reading it uses up the start lines, which leaves
    // only stops for the checks below.
    startedBy([] {
        PowerServices::get().onPowerSound(PowerSound::LaserLoop);
        PowerServices::get().onPowerSound(PowerSound::ElectricFieldLoop);
        MusicManager::getInstance()->playMenuLoop(0);
    });
    PowerServices::get().onPowerSound(PowerSound::LaserLoopStop);
    PowerServices::get().onPowerSound(PowerSound::ElectricFieldLoopStop);
    // No manager update comes between the stop calls and this check, so stops have to act at once.
    EXPECT_EQ(newLines(), (std::vector<std::string>{"laserLoop stop", "electricFieldLoop stop"}));
    // Both loops are already stopped here, so this call must add no second stop line; the next
    // check expects the music's alone.
    CharacterServices::get().stopPowerLoops();
    GameModeServices::get().stopMusic();
    EXPECT_EQ(newLines(), std::vector<std::string>{"menu_loop stop"});
    EXPECT_EQ(music.getCurrentMusicId(), 0u);
}

TEST_F(SoundHooks, TheBeatFollowsThePlayingTrack) {
    // No track: the glitch keeps its stand-in beat, the game mode hears none.
    EXPECT_TRUE(GlitchServices::get().hasBeatElapsed(MusicManager::kBeatMs));
    EXPECT_FALSE(GameModeServices::get().hasMusicBeatElapsed());
    music.playMenuLoop(0);
    int glitchBeats = 0, modeBeats = 0, musicBeats = 0;
    // 300 steps of 10 ms play 3000 ms of the track, in which two beats fall.
    for (int i = 0; i < 300; ++i) {
        music.execute(10);
        // All three are asked after the same step, and equal totals show that asking does not use
        // the beat up for the next caller.
        musicBeats += music.hasBeatElapsed();
        glitchBeats += GlitchServices::get().hasBeatElapsed(1);
        modeBeats += GameModeServices::get().hasMusicBeatElapsed();
    }
    EXPECT_EQ(musicBeats, 2);
    EXPECT_EQ(glitchBeats, 2);
    EXPECT_EQ(modeBeats, 2);
}

TEST_F(SoundHooks, UninstallGivesTheDefaultsBack) {
    CharacterServices* installed = &CharacterServices::get();
    // TearDown uninstalls once more, so a repeated uninstall has to be harmless.
    services.uninstall();
    EXPECT_NE(&CharacterServices::get(), installed);
    // The managers are still loaded and updated here, so the silence comes from the default
    // services and not from absent banks.
    EXPECT_TRUE(startedBy([] {
                    MovementServices::get().playWallBump(true);
                    CollisionHooks::get().playDotEaten();
                    PowerServices::get().onPowerSound(PowerSound::LaserAttack);
                }).empty());
}

} // namespace
