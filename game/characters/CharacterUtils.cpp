/*
 * Works out facts about characters from their components, the match services, the saved game and
 * the running systems, without changing an entity. The player index lookups and isBotCharacter
 * feed the layout names, and the local players' list feeds the merged list from which the lowest
 * player is picked. Nicknames and costumes draw on one generator, stepRandomSeed, whose state is
 * either the calling thread's seed or one the caller passes in. League ranks use no generator and
 * follow from a hash alone. Returned lists hold plain pointers and own nothing.
 */
#include "game/characters/CharacterUtils.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/core/threads/Thread.h"
#include "engine/ecs/Entity.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterLinks.h"
#include "game/world/OnlineComponents.h"
#include "game/playerdata/SaveGame.h"
#include "game/characters/CharacterEngine.h"
#include "game/world/OnlineDevice.h"
#include "game/world/LifeCycleComponents.h"
#include "game/world/MatchServices.h"
#include "game/world/WorldComponents.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/input/LocalPlayerControllerSystem.h"
#include "game/playerdata/SkinMgr.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/time/TimeMgr.h"

#include <algorithm>

#include <cmath>
#include <cstdio>

using namespace Kesto;

namespace {

// Indexed directly by slot, so the range test in getCharacterDisplayName must match the four
// entries.
const char* const kPlayerColourKeys[4] = {"STR_GULPERPLAYER_YELLOW", "STR_GULPERPLAYER_GREEN", "STR_GULPERPLAYER_PINK",
                                          "STR_GULPERPLAYER_BLUE"};
const char* const kNicknamePrefix = "STR_UI_BATTLE_ARENA_NICKNAMES_";

bool isOnline() { return MatchServices::get().isOnlineGame(); }

// Without an engine the answer is false, so online AI characters then count as simulated elsewhere
// and getPlayerCharacters leaves the bots out.
bool isHostDevice() {
    CharacterEngine* engine = CharacterEngine::getInstance();
    return engine && isOnlineHost(*engine);
}

// FNV-1a fold of the four little-endian bytes of value into h.
uint32_t foldBytes(uint32_t h, uint32_t value) {
    // The product wraps modulo 2^32, as FNV-1a expects. Taking the bytes by shifting, lowest
    // first, gives the same hash whatever the byte order of the platform.
    for (int i = 0; i < 4; ++i) h = (h ^ ((value >> (8 * i)) & 0xFFu)) * 16777619u;
    return h;
}

} // namespace

// The first controller found decides even when its index is -1; a later one is not consulted. The
// entity must not be null.
int32_t getCharacterPlayerIndex(const Entity* entity) {
    if (const auto* local = entity->getComponent<LocalPlayerControllerCpt>()) return local->controllerNum;
    if (const auto* bot = entity->getComponent<GulperAIControllerCpt>()) return bot->playerIndex;
    if (const auto* ghost = entity->getComponent<GhostControllerCpt>()) return ghost->playerIndex;
    return -1;
}

int32_t getOwnerPlayerIndex(const Entity* entity) {
    // The narrowing is what turns 0xFFFF into the -1 that getCharacterEntityName tests for;
    // widened directly it would read 65535.
    if (const auto* gulper = entity->getComponent<GulperCpt>()) return static_cast<int16_t>(gulper->playerIndex);
    if (const auto* ghost = entity->getComponent<GhostCpt>()) return static_cast<int16_t>(ghost->playerIndex);
    return -1;
}

uint16_t getOnlinePlayerIndex(const Entity* entity) {
    const auto* player = entity->getComponent<OnlinePlayerCpt>();
    return player ? static_cast<uint16_t>(player->onlineIndex) : uint16_t(0xFFFF);
}

// Unlike getCharacterPlayerIndex, a ghost controller holding -1 does not settle the answer: the
// bot controller is still looked at.
bool isBotCharacter(const Entity* entity) {
    if (!entity) return false;
    if (const auto* ghost = entity->getComponent<GhostControllerCpt>(); ghost && ghost->playerIndex != -1) return true;
    const auto* bot = entity->getComponent<GulperAIControllerCpt>();
    return bot && bot->playerIndex != -1;
}

bool isLocalPlayerCharacter(const Entity* entity) { return entity && entity->getComponent<LocalPlayerControllerCpt>() != nullptr; }

bool isSimulatedLocally(const Entity* entity) {
    if (!entity) return false;
    if (!isOnline()) return true;
    if (entity->getComponent<LocalPlayerControllerCpt>()) return true;
    if (entity->getComponent<GulperAIControllerCpt>() || entity->getComponent<GhostControllerCpt>()) return isHostDevice();
    return false;
}

// The cast sends a negative kind to a huge number, so -1 gives false just as a kind of 3 does.
bool isNonArenaGame() { return static_cast<uint32_t>(MatchServices::get().getGameKind()) < 3u; }

bool isSnowEffectOn() {
    return MatchServices::get().getGameKind() != MatchServices::kGameKindBattleArena &&
           !SaveGame::get().getSettings().m_isSnowEffectDisabled;
}

bool isLocalPlayerSlot(int32_t slot) {
    if (isOnline()) {
        // Only the low 16 bits of the slot take part in the online comparison, and without an
        // engine no slot is local.
        CharacterEngine* engine = CharacterEngine::getInstance();
        return engine && static_cast<int16_t>(slot) == getLocalOnlineIndex(*engine);
    }
    return MatchServices::get().isLocalHumanSlot(slot);
}

bool botsUseBotSkins() {
    return MatchServices::get().getGameKind() != MatchServices::kGameKindBattleArena && CharacterServices::get().botSkinsToggle();
}

// The result is a copy of the filter's list, so a caller can go on iterating it while the filter
// changes. It is empty when the system is not running or has no filter yet.
std::vector<Entity*> getLocalPlayerCharacters() {
    const LocalPlayerControllerSystem* locals = runningCharacterLinks().localPlayers;
    if (!locals || !locals->getFilter()) return {};
    const auto& entities = locals->getFilter()->getEntities();
    return std::vector<Entity*>(entities.begin(), entities.end());
}

std::vector<Entity*> getPlayerCharacters() {
    std::vector<Entity*> list = getLocalPlayerCharacters();
    // An online client leaves before the sort and gets the local list in the filter's order.
    if (isOnline() && !isHostDevice()) return list;
    // The binary search below needs this order. Inserting each bot at the position found keeps the
    // list sorted for the next search, and a bot already present is skipped.
    std::sort(list.begin(), list.end());
    for (Entity* bot : CharacterServices::get().getBotCharacters()) {
        const auto at = std::lower_bound(list.begin(), list.end(), bot);
        if (at == list.end() || *at != bot) list.insert(at, bot);
    }
    return list;
}

namespace {
// An index of -1 is compared like any other and wins: indices 2, -1, 0 give the second entity. The
// strict comparison keeps the earlier one on a tie.
Entity* lowestOf(const std::vector<Entity*>& list) {
    Entity* lowest = nullptr;
    int32_t index = 0;
    for (Entity* entity : list) {
        const int32_t candidate = getCharacterPlayerIndex(entity);
        if (!lowest || candidate < index) lowest = entity, index = candidate;
    }
    return lowest;
}
} // namespace

Entity* findLowestPlayerCharacter() { return lowestOf(getPlayerCharacters()); }
Entity* findLowestPlayerGulper() { return lowestOf(getLocalPlayerCharacters()); }

// The 32-bit product wraps before the remainder is taken: 100000 x 48271 = 4827100000 becomes
// 532132704, which the remainder leaves alone. Results lie between 1 and 2147483646, so a caller
// never gets 0 back.
uint32_t stepRandomSeed(uint32_t& seed) {
    if (seed == 0) seed = kRandomSeedRestart;
    seed = (seed * 48271u) % 2147483647u;
    if (seed == 0) seed = kRandomSeedRestart;
    return seed;
}

std::string getCharacterDisplayName(int32_t slot, std::set<uint32_t>* used, bool remember) {
    return getCharacterDisplayName(slot, used, remember, *getRandomSeed());
}

std::string getCharacterDisplayName(int32_t slot, std::set<uint32_t>* used, bool remember, uint32_t& seed) {
    // The unsigned compare also catches negative slots. This return and the next come before any
    // draw, so they leave the seed and the set of used numbers untouched.
    if (static_cast<uint32_t>(slot) > 3u) return kPlayerColourKeys[0];
    if (MatchServices::get().getGameKind() != MatchServices::kGameKindBattleArena) return kPlayerColourKeys[slot];
    // Maps a step to 1 to 999. A seed of 1 steps to 48271, whose remainder by 999 is 319, so the
    // key ends in 320.
    const auto draw = [&seed] { return stepRandomSeed(seed) % kMaxNicknameNumber + 1u; };
    uint32_t n = draw();
    if (used) {
        // Counting starts at 1 because the draw above is the first. The limit keeps a nearly full
        // set from looping for long.
        for (int32_t tries = 1; used->count(n) && tries < kMaxNicknameDraws; ++tries) n = draw();
        if (used->count(n)) {
            // Unlucky or nearly full: the lowest free number, or the last draw when none is free.
            for (uint32_t k = 1; k <= kMaxNicknameNumber; ++k) {
                if (!used->count(k)) {
                    n = k;
                    break;
                }
            }
            if (used->count(n)) logMessage("[characters] warning: every battle-arena nickname is taken; %u is used twice\n", n);
        }
        if (remember) used->insert(n);
    }
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%03lu", static_cast<unsigned long>(n));
    return std::string(kNicknamePrefix) + digits;
}

LeagueRanking pickLeagueRankingForName(const std::string& name) {
    const Date end = SaveGame::get().getLeagueMgr().getCurrentLeagueEndDate();
    // Gives each calendar month its own number, so a rank holds until the league's end date moves
    // into another month.
    const uint32_t months = static_cast<uint32_t>(end.year * 12 + end.month);
    const uint32_t h = foldBytes(HashedName(name.c_str()).value, months);
    // Seven outcomes in groups of three: 0 to 2 give material 1, 3 to 5 material 2, and 6 material
    // 3 with rank 1. For example 5 gives material 2, rank 3. The third material therefore has no
    // second or third rank.
    const uint32_t d = h % 7u;
    return LeagueRanking(static_cast<int32_t>(d / 3u + 1u), d % 3u + 1u);
}

SkinCostume pickRandomSkin(const std::string& name) {
    TimeMgr* time = TimeMgr::getSingleton();
    uint32_t& seed = *getRandomSeed();
    // Starts a still unset thread seed from the clock. Without a time manager it stays 0, which
    // stepRandomSeed replaces, and the week counts as 0.
    if (seed == 0 && time) seed = static_cast<uint32_t>(time->getTimeMarker());
    return pickRandomSkin(name, seed, time ? time->getCurrentWeekOfYear() : 0);
}

SkinCostume pickRandomSkin(const std::string& name, uint32_t& seed, int32_t week) {
    // Both arrays are indexed by part type, arms, legs, hat, and must keep that order, which the
    // branches below rely on too.
    static const uint32_t kPartWords[3] = {HashedName("ARMS").value, HashedName("LEGS").value, HashedName("HAT").value};
    static const float kKeepDefault[3] = {SkinMgr::kArmsDefaultChance, SkinMgr::kLegsDefaultChance, SkinMgr::kHatDefaultChance};
    const SkinMgr& skins = SkinMgr::get();
    const uint32_t nameHash = HashedName(name.c_str()).value;
    const int32_t stage = std::clamp(getContentStageByDate(), 1, 3);
    // This draw moves the seed on, so two calls for one name in one week can change different
    // parts although each part's selector stays the same.
    const uint32_t start = stepRandomSeed(seed) % 3u;
    SkinCostume costume;
    for (int32_t step = 0; step < stage; ++step) {
        // Walks round the three parts: start 2 with stage 2 picks the hat, then the arms. The
        // stage is clamped to 3, so no part comes up twice.
        const uint32_t part = (start + static_cast<uint32_t>(step)) % 3u;
        const uint32_t key = nameHash + static_cast<uint32_t>(week) * 1000u;
        // Folding in the part's word gives the three parts of one name and week separate
        // selectors.
        const uint32_t selector = foldBytes(key, kPartWords[part]);
        // The thread's own seed goes through the catalogue's bot picks; an explicit state through
        // the same pick with that state.
        SkinElement picked;
        // Compares addresses, not values: a copy of the thread's seed takes the explicit path.
        if (&seed != getRandomSeed()) {
            picked = skins.pickPart(static_cast<int32_t>(part), selector, kKeepDefault[part], seed);
        } else if (part == 0) {
            picked = skins.pickRandomArms(selector, kKeepDefault[part]);
        } else if (part == 1) {
            picked = skins.pickRandomLegs(selector, kKeepDefault[part]);
        } else {
            picked = skins.pickRandomHat(selector, kKeepDefault[part]);
        }
        costume.elements[part].name = picked.name;
    }
    return costume;
}

uint32_t getDefaultCharacterEntityName(const Entity* entity) {
    if (const auto* gulper = entity->getComponent<GulperCpt>()) {
        const auto* gd = static_cast<const GulperCptGD*>(gulper->getGD());
        return gd ? gd->ghostEntityHash : 0u;
    }
    if (entity->getComponent<GhostCpt>()) return entity->getGDHash();
    return 0u;
}

uint32_t getCharacterEntityName(const Entity* entity, bool asGhost) {
    const int32_t index = getOwnerPlayerIndex(entity);
    if (index == -1) return getDefaultCharacterEntityName(entity);
    // The text is only hashed, so the pieces and their order must spell the layout's name exactly.
    // An arena bot with player index 1 gives "battlebothumanskin2ghost" as a ghost.
    std::string text = MatchServices::get().getGameMode() == MatchServices::kModeLearn ? "learn" : "battle";
    const bool bot = isBotCharacter(entity);
    const bool arenaBot = bot && MatchServices::get().getGameKind() > 2;
    if (asGhost) {
        text += bot ? "bot" : "player";
    } else {
        text += bot ? "gulpbot" : "gulper";
    }
    if (arenaBot) text += "humanskin";
    text += std::to_string(index + 1);
    if (asGhost) text += "ghost";
    return HashedName(text.c_str()).value;
}

bool isWallEntity(const Entity* entity) {
    const auto* collision = entity ? entity->getComponent<CollisionCpt>() : nullptr;
    if (!collision) return false;
    for (const auto type : collision->sideTypes) {
        if (type != 1) return false;
    }
    return true;
}

// On false the box is left as it was, so the caller has to test the result before using it.
bool getEntityBounds(const Entity* entity, AARectangle& box) {
    if (!entity) return false;
    const auto* transform = entity->getComponent<TransformCpt>();
    const auto* bounds = entity->getComponent<BoundingBoxCpt>();
    if (!transform || !bounds) return false;
    box = bounds->box.translated(transform->position);
    return true;
}

bool getEntityBoundsAt(const Entity* entity, const Vector2& position, AARectangle& box) {
    const auto* bounds = entity ? entity->getComponent<BoundingBoxCpt>() : nullptr;
    if (!bounds) return false;
    box = bounds->box.translated(position);
    return true;
}

AARectangle getOrientedBox(const AARectangle& box, bool flip, int32_t degrees) {
    // Flipping negates and swaps the x edges, which keeps the minimum below the maximum. The box
    // (1, 2, 3, 5) becomes (-3, 2, -1, 5), and a turn of 90 then gives (-5, -3, -2, -1).
    float a = box.minX, b = box.minY, c = box.maxX, d = box.maxY;
    if (flip) {
        const float oldA = a;
        a = -c;
        c = -oldA;
    }
    switch (degrees) {
    case 0: return AARectangle(a, b, c, d);
    case 90: return AARectangle(-d, a, -b, c);
    case 180: return AARectangle(-c, -d, -a, -b);
    case 270: return AARectangle(b, -c, d, -a);
    // Angles are not normalised: -90 and 360 end here as well.
    default: return AARectangle(0.0f, 0.0f, 0.0f, 0.0f);
    }
}

// Measures between the two positions, not the boxes, and the edge counts as inside. With a scare
// radius of 3 and a field radius of 2, an entity offset by (3, 4) is just in reach. Neither
// pointer may be null.
bool isInScareRadius(const Entity* entity, const Entity* character) {
    const auto* c = character->getComponent<CharacterCpt>();
    const auto* at = character->getComponent<TransformCpt>();
    const auto* from = entity->getComponent<TransformCpt>();
    if (!c || !at || !from) return false;
    float radius = c->getFrightenedScareRadius();
    // A holder of the electric field scares from its field's edge too.
    if (const auto* g = character->getComponent<GulperCpt>(); g && g->powerUpType == PowerType::kElectricField) {
        radius += CharacterServices::get().getElectricFieldRadius();
    }
    const float dx = from->position.x - at->position.x, dy = from->position.y - at->position.y;
    return std::sqrt(dx * dx + dy * dy) <= radius;
}
