#pragma once
// The level sound effects: every gameplay, podium, league and menu effect has a fixed name whose
// hash is its id in the level bank ("sfx/level/bank_level.lua"), and one small operation plays it,
// so callers never handle ids. A pause counter lets nested pause requests (the application in the
// background, the pause menus) pause and resume the effects once. Without a bank (before load,
// after unload, or when none could be made) every play answers 0 and the rest does nothing.

#include <cstdint>
#include <initializer_list>

namespace Kesto {
class SoundBank;
}

// Every effect name, in registration order.
#define LEVEL_SFX_EFFECTS(X)                                                                                          \
    X(gulpdotEaten) X(gulpdotEatenLocal) X(gulperDeath) X(gulperDeathLocal) X(gulperDeathOther) X(gulperBump)        \
    X(gulperBumpLocal) X(gulperBumpOther) X(wallBump) X(wallBumpOther) X(onEatByGhost) X(onEatByGhostLocal)           \
    X(onEatByGhostOther) X(onTurnIntoGhost) X(onTurnIntoGhostLocal) X(onTurnIntoGhostOther) X(onGlitchKill)           \
    X(onGlitchKillLocal) X(onGlitchKillOther) X(onGulperRevive) X(onGulperReviveLocal) X(onGulperReviveOther)         \
    X(onTeleport) X(onTeleportOther) X(onSliderSlide) X(onSwoosh) X(onNotification) X(onPopupPopped)                  \
    X(onDisconnection) X(onGulpBotVoice) X(GulperVoiceHello) X(GulperWinner) X(GulperVoiceHappy)                      \
    X(GulperVoiceUnhappy) X(ghostMove) X(missileReady) X(missileShoot) X(missileExplosion) X(roundWin) X(roundLose)   \
    X(powerUpKill) X(powerUpKillLocal) X(powerUpKillOther) X(countdownSecond) X(countdownGo) X(energizerLoop)         \
    X(laserAttack) X(laserLoop) X(energized3Sec) X(eatPowerup) X(electricFieldLoop) X(airStrikeExplosion01)           \
    X(airStrikeExplosion02) X(airStrikeExplosion03) X(airStrikeExplosion04) X(malusGeneric) X(buttonPushed)           \
    X(buttonPushed2) X(arrowPushed) X(boxTicked1) X(boxTicked2) X(playStart) X(onPodiumBloc1) X(onPodiumBloc2)        \
    X(onPodiumBloc3) X(onPodiumBloc4) X(onPodiumBloc5) X(onPodiumBloc6) X(onPodiumBloc7) X(onPodiumBloc8)             \
    X(PowerUpSpawn) X(onPodiumAppear) X(PodiumFirework1) X(PodiumFirework2) X(PodiumFirework3) X(PodiumFirework4)     \
    X(PodiumFireworkLoop1) X(PodiumFireworkLoop2) X(PodiumFireworkLoop3) X(PodiumFireworkLoop4) X(PodiumGem)          \
    X(PodiumMedalLooser) X(PodiumMedalWinner) X(PodiumGulperWinner) X(PodiumGulpersLooser) X(BattleArenaOptionsBar)   \
    X(BattleArenaOptionsBarReveal1) X(BattleArenaOptionsBarReveal2) X(BattleArenaOptionsBarReveal3)                   \
    X(BattleArenaOptionsBarReveal4) X(BattleArenaOptionsBarReveal5) X(BattleArenaOptionsBarReveal6)                   \
    X(BattleArenaRainbowCards) X(BattleArenaRainbowCardsReveal) X(BattleArenaPowerUpWheel)                            \
    X(MainMenuMedalGameCenterAppearing) X(MainMenuMedalCounter1GameCenter) X(LeagueBarProgress)                       \
    X(LeagueDailyBonusAdd) X(LeagueDailyBonusWin) X(LeagueNewBadge) X(LeaguePointIn) X(LeagueTextPromoted)            \
    X(onBackPressed) X(LeagueBadgesIn1) X(LeagueBadgesIn2) X(LeagueBadgesIn3) X(LeagueBadgesIn4) X(LeagueBadgesIn5)

class LevelSFXMgr {
public:
#define LEVEL_SFX_ENUM(name) name,
    enum class Effect : uint16_t { LEVEL_SFX_EFFECTS(LEVEL_SFX_ENUM) Count };
#undef LEVEL_SFX_ENUM
    static constexpr int32_t kEffectCount = static_cast<int32_t>(Effect::Count);
    static constexpr const char* kBankName = "sfx/level/bank_level";

    // The new object becomes the global instance; the destructor clears it (callers unload first).
    LevelSFXMgr();
    virtual ~LevelSFXMgr();
    LevelSFXMgr(const LevelSFXMgr&) = delete;
    LevelSFXMgr& operator=(const LevelSFXMgr&) = delete;

    static LevelSFXMgr* getInstance() { return s_instance; } // process-wide by nature: one sound owner
    // The effect's name and its hashed id (registered with its text at start-up).
    static const char* nameOf(Effect effect);
    static uint32_t idOf(Effect effect);

    // With a bank, pauses or resumes every player of it; the flag is kept either way.
    virtual void setPaused(bool paused);
    // Creates the bank and reads the level bank file into it. A file that does not load leaves the
    // bank in place, empty (silent), and says so; a sound file missing from the tree is named once.
    virtual void load();
    virtual void unload();
    // Forgets the pause flag and count; the bank's players are not told.
    virtual void resetPause();
    // Stops every player, then forgets the pause flag and count.
    virtual void stopAll();
    virtual int32_t update(int64_t dt);

    // The bank's handle of a new player of the id (0xffff: none could be made), 0 without a bank.
    uint32_t play(uint32_t id);
    uint32_t play(Effect effect) { return play(idOf(effect)); }
    void pushPause();
    void popPause();
    bool isPaused() const { return m_paused; }
    int32_t getPauseCount() const { return m_pauseCount; }
    Kesto::SoundBank* getBank() const { return m_bank; }

    // --- Effects ---
    uint32_t playDotEaten() { return play(Effect::gulpdotEaten); }
    uint32_t playDotEatenLocal() { return play(Effect::gulpdotEatenLocal); }
    uint32_t playGulperDeath() { return play(Effect::gulperDeath); }
    uint32_t playGulperBump(bool local) { return play(local ? Effect::gulperBump : Effect::gulperBumpOther); }
    uint32_t playWallBump(bool local) { return play(local ? Effect::wallBump : Effect::wallBumpOther); }
    uint32_t playTurnIntoGhost(bool local) { return play(local ? Effect::onTurnIntoGhost : Effect::onTurnIntoGhostOther); }
    uint32_t playGlitchKill(bool local) { return play(local ? Effect::onGlitchKill : Effect::onGlitchKillOther); }
    uint32_t playEatByGhost(bool local) { return play(local ? Effect::onEatByGhost : Effect::onEatByGhostOther); }
    uint32_t playPowerUpKill(bool local) { return play(local ? Effect::powerUpKill : Effect::powerUpKillOther); }
    uint32_t playGulperRevive() { return play(Effect::onGulperRevive); }
    uint32_t playBotVoice() { return play(Effect::onGulpBotVoice); }
    uint32_t playGulperVoiceHello() { return play(Effect::GulperVoiceHello); }
    uint32_t playGulperVoiceHappy() { return play(Effect::GulperVoiceHappy); }
    uint32_t playGulperVoiceUnhappy() { return play(Effect::GulperVoiceUnhappy); }
    uint32_t playGulperWinner() { return play(Effect::GulperWinner); }
    uint32_t playCountdownSecond() { return play(Effect::countdownSecond); }
    uint32_t playCountdownGo() { return play(Effect::countdownGo); }
    uint32_t playPlayStart() { return play(Effect::playStart); }
    uint32_t playPowerUpSpawn() { return play(Effect::PowerUpSpawn); }
    uint32_t playEatPowerup() { return play(Effect::eatPowerup); }
    uint32_t playEnergized3Sec() { return play(Effect::energized3Sec); }
    uint32_t playEnergizerLoop() { return play(Effect::energizerLoop); }
    uint32_t playLaserAttack() { return play(Effect::laserAttack); }
    uint32_t playLaserLoop() { return play(Effect::laserLoop); }
    uint32_t playElectricFieldLoop() { return play(Effect::electricFieldLoop); }
    void stopLaserLoop() { stop({Effect::laserLoop}); }
    void stopElectricFieldLoop() { stop({Effect::electricFieldLoop}); }
    void stopPowerLoops() { stop({Effect::energizerLoop, Effect::laserLoop, Effect::electricFieldLoop}); }
    // One of the four explosions: entry rand() mod 4, in name order.
    uint32_t playAirStrikeExplosion();
    uint32_t playMalusGeneric() { return play(Effect::malusGeneric); }
    uint32_t playButtonPushed() { return play(Effect::buttonPushed); }
    uint32_t playBackPressed() { return play(Effect::onBackPressed); }
    uint32_t playPodiumAppear() { return play(Effect::onPodiumAppear); }
    // Fireworks 1 to n then loops 1 to n for n of 2 to 4; firework 1 and loop 1 for any other n.
    void playPodiumFireworks(uint32_t count);
    void stopPodiumFireworks();
    uint32_t playPodiumGem() { return play(Effect::PodiumGem); }
    uint32_t playPodiumMedalLoser() { return play(Effect::PodiumMedalLooser); }
    uint32_t playPodiumMedalWinner() { return play(Effect::PodiumMedalWinner); }
    uint32_t playPodiumGulperWinner() { return play(Effect::PodiumGulperWinner); }
    uint32_t playPodiumGulpersLoser() { return play(Effect::PodiumGulpersLooser); }
    uint32_t playBattleArenaOptionsBar() { return play(Effect::BattleArenaOptionsBar); }
    uint32_t playBattleArenaOptionsBarReveal1() { return play(Effect::BattleArenaOptionsBarReveal1); }
    uint32_t playBattleArenaOptionsBarReveal2() { return play(Effect::BattleArenaOptionsBarReveal2); }
    uint32_t playBattleArenaOptionsBarReveal3() { return play(Effect::BattleArenaOptionsBarReveal3); }
    uint32_t playBattleArenaOptionsBarReveal4() { return play(Effect::BattleArenaOptionsBarReveal4); }
    uint32_t playBattleArenaOptionsBarReveal5() { return play(Effect::BattleArenaOptionsBarReveal5); }
    uint32_t playBattleArenaOptionsBarReveal6() { return play(Effect::BattleArenaOptionsBarReveal6); }
    uint32_t playBattleArenaRainbowCards() { return play(Effect::BattleArenaRainbowCards); }
    uint32_t playBattleArenaRainbowCardsReveal() { return play(Effect::BattleArenaRainbowCardsReveal); }
    uint32_t playBattleArenaPowerUpWheel() { return play(Effect::BattleArenaPowerUpWheel); }
    void stopBattleArenaPowerUpWheel() { stop({Effect::BattleArenaPowerUpWheel}); }
    void stopBattleArenaReveal();
    uint32_t playMainMenuMedalAppearing() { return play(Effect::MainMenuMedalGameCenterAppearing); }
    uint32_t playMainMenuMedalCounter() { return play(Effect::MainMenuMedalCounter1GameCenter); }
    // One of the five badge effects, drawn from the calling thread's random state.
    uint32_t playLeagueBadgesIn();
    uint32_t playLeagueBarProgress() { return play(Effect::LeagueBarProgress); }
    uint32_t playLeagueDailyBonusAdd() { return play(Effect::LeagueDailyBonusAdd); }
    uint32_t playLeagueDailyBonusWin() { return play(Effect::LeagueDailyBonusWin); }
    uint32_t playLeagueNewBadge() { return play(Effect::LeagueNewBadge); }
    uint32_t playLeaguePointIn() { return play(Effect::LeaguePointIn); }
    uint32_t playLeagueTextPromoted() { return play(Effect::LeagueTextPromoted); }

private:
    // Stops every player of each effect, in order.
    void stop(std::initializer_list<Effect> effects);

    static LevelSFXMgr* s_instance;
    Kesto::SoundBank* m_bank = nullptr;
    bool m_paused = false;
    int32_t m_pauseCount = 0;
};
