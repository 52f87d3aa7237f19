/*
 * Answers the sound hooks of eight game services by passing each request to the sound effect or
 * music manager. The managers are looked up at every call, so these objects keep no pointer to
 * them and a manager may be created or replaced while the hooks are installed. GameSoundServices
 * owns the eight objects in one Services struct, and install hands their addresses to the
 * services. They must therefore stay alive until uninstall has taken them back, which the
 * destructor ensures.
 */
#include "game/sound/GameSoundServices.h"

#include "engine/audio/SoundBank.h"
#include "engine/core/hash/HashedName.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/collisions/CollisionHooks.h"
#include "game/characters/ghosts/GhostServices.h"
#include "game/characters/movement/MovementServices.h"
#include "game/rules/GameModeServices.h"
#include "game/rules/glitch/GlitchServices.h"
#include "game/rules/pellets/PelletServices.h"
#include "game/rules/powers/PowerServices.h"
#include "game/sound/LevelSFXMgr.h"
#include "game/sound/MusicManager.h"

namespace {

// Runs the callable at once, before returning, which is why the callers' lambdas can capture their
// parameters by reference. Without a manager the request is dropped, not kept for later.
template <class F>
void withEffects(F&& f) {
    if (LevelSFXMgr* sfx = LevelSFXMgr::getInstance()) f(*sfx);
}
template <class F>
void withMusic(F&& f) {
    if (MusicManager* music = MusicManager::getInstance()) f(*music);
}

class SoundCharacters : public CharacterServices {
public:
    void playPowerUpKill(bool local) override {
        withEffects([&](LevelSFXMgr& s) { s.playPowerUpKill(local); });
    }
    // The flag is ignored: the death sounds the same for either value.
    void playGulperDeath(bool) override {
        withEffects([](LevelSFXMgr& s) { s.playGulperDeath(); });
    }
    void playEnergized3Sec() override {
        withEffects([](LevelSFXMgr& s) { s.playEnergized3Sec(); });
    }
    void stopPowerLoops() override {
        withEffects([](LevelSFXMgr& s) { s.stopPowerLoops(); });
    }
    void playEatByGhost(bool local) override {
        withEffects([&](LevelSFXMgr& s) { s.playEatByGhost(local); });
    }
    void playGlitchKill(bool local) override {
        withEffects([&](LevelSFXMgr& s) { s.playGlitchKill(local); });
    }
    void playGulperRevive() override {
        withEffects([](LevelSFXMgr& s) { s.playGulperRevive(); });
    }
};

class SoundGhosts : public GhostServices {
public:
    void playTurnIntoGhost(bool local) override {
        withEffects([&](LevelSFXMgr& s) { s.playTurnIntoGhost(local); });
    }
};

class SoundCollisions : public CollisionHooks {
public:
    void playGulperBump(bool local) override {
        withEffects([&](LevelSFXMgr& s) { s.playGulperBump(local); });
    }
    void playDotEatenLocal() override {
        withEffects([](LevelSFXMgr& s) { s.playDotEatenLocal(); });
    }
    void playDotEaten() override {
        withEffects([](LevelSFXMgr& s) { s.playDotEaten(); });
    }
};

class SoundMovement : public MovementServices {
public:
    void playWallBump(bool local) override {
        withEffects([&](LevelSFXMgr& s) { s.playWallBump(local); });
    }
};

class SoundPellets : public PelletServices {
public:
    void playSound(const char* name) override {
        // A null name is dropped before it is hashed. The handle that play returns is not kept, so
        // the caller has no means of stopping this one sound.
        if (name) withEffects([&](LevelSFXMgr& s) { s.play(Kesto::djb2Hash(name)); });
    }
};

class SoundPowers : public PowerServices {
public:
    void onPowerSound(PowerSound sound) override {
        withEffects([&](LevelSFXMgr& s) {
            // There is no default case, so a new PowerSound value stays silent until it gets a
            // case here. Each loop has its own stop value, which the power has to send itself.
            switch (sound) {
            case PowerSound::ElectricFieldLoop: s.playElectricFieldLoop(); break;
            case PowerSound::ElectricFieldLoopStop: s.stopElectricFieldLoop(); break;
            case PowerSound::LaserLoop: s.playLaserLoop(); break;
            case PowerSound::LaserLoopStop: s.stopLaserLoop(); break;
            case PowerSound::LaserAttack: s.playLaserAttack(); break;
            case PowerSound::AirStrikeExplosion: s.playAirStrikeExplosion(); break;
            }
        });
    }
};

// Whether the music's current track has a live player, so its playback time makes the beat.
bool musicPlays(const MusicManager& music) {
    // The bank is tested first because the handle can only be checked through it.
    return music.getBank() && music.getBank()->isHandleValid(music.getCurrentHandle());
}

class SoundGameMode : public GameModeServices {
public:
    void playWinnerSound() override {
        // The default runs first, so its own work is kept and the sound is added to it. The other
        // overrides that call their base version follow the same pattern.
        GameModeServices::playWinnerSound();
        withEffects([](LevelSFXMgr& s) { s.playGulperWinner(); });
    }
    void playPlayStart() override {
        GameModeServices::playPlayStart();
        withEffects([](LevelSFXMgr& s) { s.playPlayStart(); });
    }
    void stopMusic() override {
        GameModeServices::stopMusic();
        withMusic([](MusicManager& m) { m.stopMusic(); });
    }
    // Unlike the overrides above, this one replaces the default completely: without a music
    // manager no beat is ever reported.
    bool hasMusicBeatElapsed() override {
        MusicManager* music = MusicManager::getInstance();
        return music && music->hasBeatElapsed();
    }
};

class SoundGlitch : public GlitchServices {
public:
    void playHurryLoop() override {
        GlitchServices::playHurryLoop();
        withMusic([](MusicManager& m) { m.playHurryLoop(0); });
    }
    bool hasBeatElapsed(int64_t ms) override {
        // The stand-in keeps counting, so the wave goes on where no track can be heard.
        const bool standIn = GlitchServices::hasBeatElapsed(ms);
        MusicManager* music = MusicManager::getInstance();
        if (music && musicPlays(*music)) return music->hasBeatElapsed();
        return standIn;
    }
};

} // namespace

// The services hold the addresses of these members, so the struct must not be replaced while
// installed. A new service needs a member here and a line in both install and uninstall.
struct GameSoundServices::Services {
    SoundCharacters characters;
    SoundGhosts ghosts;
    SoundCollisions collisions;
    SoundMovement movement;
    SoundPellets pellets;
    SoundPowers powers;
    SoundGameMode gameMode;
    SoundGlitch glitch;
};

GameSoundServices::GameSoundServices() : m_services(std::make_unique<Services>()) {}

// Uninstalls before m_services is freed, so no service is left pointing at a destroyed object. The
// body has to be in this file, because the unique_ptr can only delete Services where the struct is
// complete.
GameSoundServices::~GameSoundServices() { uninstall(); }

void GameSoundServices::install() {
    Services& s = *m_services;
    CharacterServices::install(&s.characters);
    GhostServices::install(&s.ghosts);
    CollisionHooks::install(&s.collisions);
    MovementServices::install(&s.movement);
    PelletServices::install(&s.pellets);
    PowerServices::install(&s.powers);
    GameModeServices::install(&s.gameMode);
    GlitchServices::install(&s.glitch);
    m_installed = true;
}

void GameSoundServices::uninstall() {
    // Makes a repeated call harmless, such as the destructor's after an explicit uninstall.
    if (!m_installed) return;
    Services& s = *m_services;
    // Compares addresses so that only this object's own hooks are removed. If something else has
    // installed its own power service since, that one stays while the other seven are reset.
    if (&CharacterServices::get() == &s.characters) CharacterServices::install(nullptr);
    if (&GhostServices::get() == &s.ghosts) GhostServices::install(nullptr);
    if (&CollisionHooks::get() == &s.collisions) CollisionHooks::install(nullptr);
    if (&MovementServices::get() == &s.movement) MovementServices::install(nullptr);
    if (&PelletServices::get() == &s.pellets) PelletServices::install(nullptr);
    if (&PowerServices::get() == &s.powers) PowerServices::install(nullptr);
    if (&GameModeServices::get() == &s.gameMode) GameModeServices::install(nullptr);
    if (&GlitchServices::get() == &s.glitch) GlitchServices::install(nullptr);
    m_installed = false;
}
