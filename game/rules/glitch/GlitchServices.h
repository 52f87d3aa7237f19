#pragma once
// What the glitch zone asks of the game around it: the ghost rules at its start, the music (its
// hurry loop and its beats), the in-game banner, the achievements' per-game flag, the heart-beat
// effect and the closing of wormholes. The defaults count what they are asked; the music stands in
// with a steady beat; the ghosts are killed by the running ghost system and a wormhole is closed by
// the running wormhole system (and remembered). Their subsystems replace them.

#include "engine/core/math/Vector2.h"

#include <cstdint>
#include <vector>

namespace Kesto {
class Entity;
}

class GlitchServices {
public:
    // The beat of the hurry loop: one every kBeatMs of playback.
    static constexpr int64_t kBeatMs = 1412;

    struct Counts {
        int32_t ghostKills = 0;
        int32_t hurryLoops = 0;
        int32_t hurryUpBanners = 0;
        int32_t achievementResets = 0;
        int32_t heartBeats = 0;
    };

    virtual ~GlitchServices() = default;

    // The installed services (the defaults when none is installed).
    static GlitchServices& get();
    // Installs services (not owned); null restores the defaults.
    static void install(GlitchServices* services);

    // The ghost rules: every maze ghost that is not already dying dies (the running game's ghost
    // system does it; counted).
    virtual void killGhostsAtGlitchStart();
    // The music switches to the hurry loop at once; the stand-in beat starts from 0.
    virtual void playHurryLoop() {
        ++counts.hurryLoops;
        m_playedMs = 0;
    }
    // The music played ms more since the last call: whether it crossed a beat meanwhile. The
    // stand-in counts a beat at every whole multiple of kBeatMs of its own playback.
    virtual bool hasBeatElapsed(int64_t ms);
    // The running engine's interface starts its hurry-up banner (counted).
    virtual void startHurryUpBanner();
    // The achievements' per-game glitch flag is cleared.
    virtual void clearGlitchAchievementFlag();
    // A heart-beat effect at the position.
    // Counted, then shown by the game's view services.
    virtual void spawnHeartBeatFX(const Kesto::Vector2& position);
    // The wormhole closes for good (asked again every frame while it lies outside the zone).
    virtual void disableWormhole(Kesto::Entity* wormhole);

    Counts counts;
    // Wormholes the default closed, in closing order, each once.
    std::vector<Kesto::Entity*> closedWormholes;

private:
    int64_t m_playedMs = 0;
};
