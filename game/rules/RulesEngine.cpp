/*
 * Stores the match seed with a flag, so zero remains usable.
 */
#include "game/rules/RulesEngine.h"

#include "game/world/GameServices.h"

void RulesEngine::setMatchSeed(uint32_t seed) {
    PendingMatchSeed& pending = GameServices::current().record<PendingMatchSeed>();
    pending.seed = seed, pending.set = true;
}
