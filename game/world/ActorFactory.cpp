/*
 * Turns layouts and prototypes into tagged actors and hands out two series of numbers, actor
 * identifiers and network ids. Creation finds a world, has its entity manager make the entity,
 * stores the identifier and adds the Active tag last. The counters live in the running game's
 * services record and not in the factory object, so the static identifier calls need no instance.
 */
#include "game/world/ActorFactory.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/World.h"
#include "game/world/OnlineComponents.h"
#include "game/world/WorldEngine.h"
#include "game/world/GameTags.h"
#include "game/world/GameViewServices.h"
#include "game/world/WorldComponents.h"

#include <algorithm>
#include <array>

using namespace Kesto;

namespace {

// Not owned: replacing the pointer deletes nothing, and a factory that is destroyed while
// registered takes itself out.
ActorFactory* s_instance = nullptr;

// The identifier counters of the running game.
ActorFactory::IdState& ids() { return GameServices::current().record<ActorFactory::IdState>(); }

// The index in this list is the kind number that goes into the identifier's top byte, so
// reordering the names changes the identifiers that are made.
const char* const kKindNames[ActorFactory::kKindCount] = {"TYPE_NONE", "KeyA", "Chest", "Tomb", "Trap", "Crystal"};

} // namespace

ActorFactory::~ActorFactory() {
    if (s_instance == this) s_instance = nullptr;
}

void ActorFactory::setInstance(ActorFactory* factory) { s_instance = factory; }

ActorFactory* ActorFactory::getInstance() {
    // The running game's factory; outside any running game, the one set last.
    if (WorldEngine* running = GameServices::runningEngine()) return &running->getActorFactory();
    // A factory made here serves the identifier operations; it lives until the process ends.
    if (!s_instance) s_instance = new ActorFactory();
    return s_instance;
}

// A world set on the factory wins over the running engine's world; the result is null when there
// is neither.
World* ActorFactory::targetWorld() const {
    if (world) return world;
    WorldEngine* engine = WorldEngine::getInstance();
    return engine ? &engine->getEntityWorld() : nullptr;
}

Entity* ActorFactory::createEntity(bool outOfContext, bool notify) {
    World* w = targetWorld();
    if (!w) {
        printText("[game] error: the actor factory has no world; no entity created\n");
        return nullptr;
    }
    return w->getEntityMgr().createEmptyEntity(outOfContext, notify);
}

// Last step shared by createActorNotify and createActorFrom. The kind comes from the hash the
// entity itself reports, not from the one the caller passed. The identifier is stored before the
// tag, so code that looks for Active entities finds it already in place.
Entity* ActorFactory::finishActor(Entity* entity, bool notify) {
    if (!entity) return nullptr;
    setEntityGuid(entity, allocActorGuid(entity->getGDHash()));
    entity->addTag(kTagActive, notify);
    return entity;
}

Entity* ActorFactory::createActorNotify(uint32_t layoutHash, bool notify) {
    World* w = targetWorld();
    if (!w) {
        printText("[game] error: the actor factory has no world; no actor created\n");
        return nullptr;
    }
    // The remapped hash is used from here on, also in the log line, which can therefore show
    // another layout than the caller asked for.
    const uint32_t hash = GameViewServices::get().remapSkinName(layoutHash);
    Entity* entity = w->getEntityMgr().createEntityFromLD(&hash, false, notify);
    if (!entity) {
        printText("[game] actor layout %08x (%s) names no loaded layout; no actor created\n", hash,
                  lookupHashedName(hash));
        return nullptr;
    }
    return finishActor(entity, notify);
}

// The kind's counter does not move, so keeping the given identifier distinct from allocated ones
// is up to the caller.
Entity* ActorFactory::createActorWithGuid(uint32_t layoutHash, ActorGUID guid) {
    World* w = targetWorld();
    if (!w) return nullptr;
    const uint32_t hash = GameViewServices::get().remapSkinName(layoutHash);
    Entity* entity = w->getEntityMgr().createEntityFromLD(&hash, false, true);
    if (!entity) {
        printText("[game] actor layout %08x (%s) names no loaded layout; no actor created\n", hash,
                  lookupHashedName(hash));
        return nullptr;
    }
    setEntityGuid(entity, guid);
    entity->addTag(kTagActive, true);
    return entity;
}

Entity* ActorFactory::createActorAt(uint32_t layoutHash, const Vector2& position) {
    Entity* entity = createActor(layoutHash);
    if (!entity) return nullptr;
    // An actor without a TransformCpt is still returned, just not placed.
    if (TransformCpt* transform = entity->getComponent<TransformCpt>()) transform->setPosition(position);
    return entity;
}

Entity* ActorFactory::createActorFrom(const Entity& prototype, bool notify) {
    World* w = targetWorld();
    if (!w) return nullptr;
    Entity* entity = w->getEntityMgr().createEntityFrom(prototype, false, notify);
    if (!entity) return nullptr;
    // The copy gets an identifier of its own, which replaces any that came over from the
    // prototype.
    return finishActor(entity, notify);
}

void ActorFactory::destroyActor(Entity* entity, bool notify) {
    if (!entity || !entity->getWorld()) return;
    entity->getWorld()->getEntityMgr().destroyEntity(entity, notify);
}

uint32_t ActorFactory::kindOf(uint32_t gdNameHash) {
    // Hashed once, on the first call. The entries follow the order of kKindNames, because the
    // index found below is returned as the kind; a new kind needs an entry here too.
    static const std::array<HashedName, kKindCount> hashes = {
        HashedName(kKindNames[0]), HashedName(kKindNames[1]), HashedName(kKindNames[2]),
        HashedName(kKindNames[3]), HashedName(kKindNames[4]), HashedName(kKindNames[5])};
    for (uint32_t kind = 0; kind < kKindCount; ++kind) {
        if (hashes[kind].value == gdNameHash) return kind;
    }
    // An unknown template shares kind 0, and so its counter, with "TYPE_NONE".
    return 0;
}

const char* ActorFactory::kindName(uint32_t kind) { return kind < kKindCount ? kKindNames[kind] : ""; }

ActorGUID ActorFactory::allocActorGuid(uint32_t gdNameHash) {
    const uint32_t kind = kindOf(gdNameHash);
    IdState& state = ids();
    if (state.allocForbidden) printText("ActorGUID - Alloc Actor Guid Forbidden\n");
    const uint32_t value = state.counters[kind];
    // The last value handed out is 0xFFFFFF. The counter then rests at 0x1000000, and further
    // calls for that kind are refused until it is reset or set lower.
    if (value > kMaxCounter) {
        // Beyond this the counter would run into the kind bits.
        printText("[game] error: every actor identifier of kind %s is in use; none allocated\n", kKindNames[kind]);
        return kInvalidActorGuid;
    }
    state.counters[kind] = value + 1;
    // A "Chest" is kind 2: with its counter at 5 it gets 0x02000005, and the next one 0x02000006.
    return value | (kind << kKindShift);
}

void ActorFactory::setGuidAllocForbidden(bool forbidden) { ids().allocForbidden = forbidden; }

bool ActorFactory::isGuidAllocForbidden() { return ids().allocForbidden; }

// Only the kind counters restart; the next network id and the forbidden flag keep their values.
void ActorFactory::resetActorGuids() {
    IdState& state = ids();
    std::fill(std::begin(state.counters), std::end(state.counters), 0u);
}

uint32_t ActorFactory::getCounter(uint32_t kind) { return kind < kKindCount ? ids().counters[kind] : 0; }

void ActorFactory::setCounter(uint32_t kind, uint32_t value) {
    if (kind < kKindCount) ids().counters[kind] = value;
}

void ActorFactory::setNetworkIdBase(int32_t localPlayerIndex) {
    // Index 0 starts at 100000 and index 1 at 200000, which leaves each player 100000 ids before
    // the next player's range. Offline play uses the same start as index 0.
    ids().nextNetworkId = localPlayerIndex == -1 ? kNetworkIdBlock : (localPlayerIndex + 1) * kNetworkIdBlock;
}

// Returns the first id of the block. With the next id at 100000 and a count of 3, the caller owns
// 100000 to 100002 and the next id becomes 100003.
int32_t ActorFactory::reserveActorGuids(int32_t count) {
    IdState& state = ids();
    const int32_t id = state.nextNetworkId;
    state.nextNetworkId += count;
    return id;
}

int32_t ActorFactory::getNextNetworkId() { return ids().nextNetworkId; }


void setEntityGuid(Entity* entity, ActorGUID guid) {
    if (!entity) return;
    if (OnlineCpt* online = entity->addComponent<OnlineCpt>(nullptr, true)) online->onlineId = guid;
}

ActorGUID getEntityGuid(const Entity* entity) {
    const OnlineCpt* online = entity ? entity->getComponent<OnlineCpt>() : nullptr;
    return online ? online->onlineId : kInvalidActorGuid;
}
