/*
 * Carries out the default answers to the glitch zone's requests. Most requests raise a counter and
 * then go on to the system, view or interface that does the work. The running systems and the
 * interface are looked up at each call and may be null, in which case the count still goes up and
 * nothing else happens.
 */
#include "game/rules/glitch/GlitchServices.h"
#include "game/world/GameServices.h"
#include "game/characters/AchievementHooks.h"
#include "game/characters/ghosts/GhostSystem.h"
#include "game/rules/maze/WormholeSystem.h"
#include "game/rules/RulesEngine.h"
#include "game/world/GameViewServices.h"
#include "game/world/RunningWorld.h"

#include <algorithm>

void GlitchServices::clearGlitchAchievementFlag() {
    ++counts.achievementResets;
    AchievementHooks::get().clearBeforeGlitchWave();
}

GlitchServices& GlitchServices::get() { return GameServices::current().serviceOf<GlitchServices>(); }

void GlitchServices::install(GlitchServices* services) { GameServices::current().install(services); }

void GlitchServices::killGhostsAtGlitchStart() {
    ++counts.ghostKills;
    if (GhostSystem* ghosts = runningWorldSystem<GhostSystem>()) ghosts->onGlitchStart();
}

void GlitchServices::spawnHeartBeatFX(const Kesto::Vector2& position) {
    ++counts.heartBeats;
    GameViewServices::get().spawnHeartBeatFX(position.x, position.y);
}

// Compares whole beats before and after the step. With 1400 ms played, a step of 16 gives 1416,
// and the quotient by 1412 goes from 0 to 1: a beat. A step that spans several beats still reports
// one. Zero or negative steps leave the playback time alone.
bool GlitchServices::hasBeatElapsed(int64_t ms) {
    if (ms <= 0) return false;
    const int64_t before = m_playedMs;
    m_playedMs += ms;
    return m_playedMs / kBeatMs != before / kBeatMs;
}

// The caller asks again each frame, so the search in closedWormholes lets only the first request
// for a wormhole through.
void GlitchServices::disableWormhole(Kesto::Entity* wormhole) {
    if (wormhole && std::find(closedWormholes.begin(), closedWormholes.end(), wormhole) == closedWormholes.end()) {
        closedWormholes.push_back(wormhole);
        if (WormholeSystem* wormholes = runningWorldSystem<WormholeSystem>()) wormholes->disableWormhole(wormhole);
    }
}

void GlitchServices::startHurryUpBanner() {
    ++counts.hurryUpBanners;
    if (InGameUI* ui = RulesEngine::getRunningUI()) ui->startHurryUp();
}
