/*
 * Hands the maze and the moving actors to the collision solver and turns the contacts it finds
 * into deaths, events, sounds and haptics. initLevel loads the response table, the template shapes
 * and the tile grid, and has to come before the first check; updateTiles then brings the grid in
 * line with the tiles. Each checkCollisions rebuilds the bodies from the active actors, solves,
 * and passes the contacts on in the solver's order. A body's owner is an index into m_actors,
 * which ties a contact back to its entity and so must stay unchanged until the pass ends.
 */
#include "game/characters/CollisionsMgr.h"

#include "engine/core/log/Log.h"
#include "engine/core/profiler/Profiler.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityDataManager.h"
#include "engine/ecs/EntityGD.h"
#include "engine/ecs/EntityMgr.h"
#include "engine/input/HapticMgr.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/collisions/CollisionHooks.h"
#include "game/world/MissileCpt.h"
#include "game/world/PickableCpt.h"
#include "game/world/PowerDownPelletCpt.h"
#include "game/world/PowerUpPelletCpt.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/world/ActorFactory.h"
#include "game/characters/CharacterEngine.h"
#include "game/world/GameEventHooks.h"
#include "game/world/GameTags.h"
#include "game/world/MatchServices.h"
#include "game/world/TiledWorld.h"
#include "game/world/WorldComponents.h"
#include "engine/ecs/World.h"

#include <cmath>

using namespace Kesto;

namespace {

// The outcomes used by the table below. Where one side eats the other, the eater gets kDetect and
// the eaten one kRemove; where the two only block each other, both get kStop.
constexpr CollisionResponse kDetect{CollisionResponse::Detect, 0.0f};
constexpr CollisionResponse kStop{CollisionResponse::Stop, 0.0f};
constexpr CollisionResponse kRemove{CollisionResponse::StopAndRemove, 0.0f};

struct PairResponses {
    uint8_t a, b;
    CollisionResponse ra, rb;
};

// The response table: the first response goes to the side of type a, the second to the side of
// type b. Pairs not listed do not collide.
using T = CollisionType;
// Each pair stands here once, so the order of a row's responses matters. For GulperLocal and Ghost
// the first side is removed and the ghost only detects; for Ghost and EnergizedLocal it is the
// ghost that is removed.
const PairResponses kPairs[] = {
    {T::GulperLocal, T::GulperLocal, kStop, kStop},
    {T::GulperLocal, T::Edible, kDetect, kRemove},
    {T::GulperLocal, T::Ghost, kRemove, kDetect},
    {T::GulperLocal, T::GulperRemote, kStop, kStop},
    {T::GulperLocal, T::EnergizedLocal, kRemove, kDetect},
    {T::GulperLocal, T::EdibleWhenUnpowered, kDetect, kRemove},
    {T::GulperLocal, T::PowerDownGhost, kDetect, kRemove},
    {T::GulperLocal, T::InvincibleLocal, kStop, kStop},
    {T::GulperLocal, T::InvincibleRemote, kStop, kStop},
    {T::GulperLocal, T::PoweredLocal, kStop, kStop},
    {T::GulperLocal, T::PoweredRemote, kStop, kStop},
    {T::GulperLocal, T::BaitedLocal, kDetect, kRemove},
    {T::GulperLocal, T::BaitedRemote, kDetect, kRemove},
    {T::GulperLocal, T::MuzzledLocal, kStop, kStop},
    {T::GulperLocal, T::MuzzledRemote, kStop, kStop},
    {T::Edible, T::EnergizedLocal, kRemove, kDetect},
    {T::Edible, T::InvincibleLocal, kRemove, kDetect},
    {T::Edible, T::PoweredLocal, kRemove, kDetect},
    {T::Edible, T::BaitedLocal, kRemove, kDetect},
    {T::Ghost, T::EnergizedLocal, kRemove, kDetect},
    {T::Ghost, T::PoweredLocal, kRemove, kDetect},
    {T::Ghost, T::BaitedLocal, kDetect, kRemove},
    {T::Ghost, T::MuzzledLocal, kDetect, kRemove},
    {T::GulperRemote, T::GulperRemote, kStop, kStop},
    {T::GulperRemote, T::EnergizedLocal, kRemove, kDetect},
    {T::GulperRemote, T::InvincibleLocal, kStop, kStop},
    {T::GulperRemote, T::InvincibleRemote, kStop, kStop},
    {T::GulperRemote, T::PoweredLocal, kStop, kStop},
    {T::GulperRemote, T::PoweredRemote, kStop, kStop},
    {T::GulperRemote, T::BaitedLocal, kDetect, kRemove},
    {T::GulperRemote, T::MuzzledLocal, kStop, kStop},
    {T::GulperRemote, T::MuzzledRemote, kStop, kStop},
    {T::EnergizedLocal, T::PowerDownGhost, kDetect, kRemove},
    {T::EnergizedLocal, T::InvincibleLocal, kStop, kStop},
    {T::EnergizedLocal, T::InvincibleRemote, kStop, kStop},
    {T::EnergizedLocal, T::BaitedLocal, kDetect, kRemove},
    {T::EnergizedLocal, T::BaitedRemote, kDetect, kRemove},
    {T::EnergizedLocal, T::MuzzledLocal, kDetect, kRemove},
    {T::EnergizedLocal, T::MuzzledRemote, kDetect, kRemove},
    {T::EnergizedRemote, T::InvincibleLocal, kStop, kStop},
    {T::EnergizedRemote, T::InvincibleRemote, kStop, kStop},
    {T::EnergizedRemote, T::BaitedLocal, kDetect, kRemove},
    {T::EdibleWhenUnpowered, T::PowerDownGhost, kStop, kStop},
    {T::EdibleWhenUnpowered, T::InvincibleLocal, kRemove, kDetect},
    {T::EdibleWhenUnpowered, T::BaitedLocal, kRemove, kDetect},
    {T::PowerDownGhost, T::PoweredLocal, kRemove, kDetect},
    {T::InvincibleLocal, T::InvincibleLocal, kStop, kStop},
    {T::InvincibleLocal, T::InvincibleRemote, kStop, kStop},
    {T::InvincibleLocal, T::PoweredLocal, kStop, kStop},
    {T::InvincibleLocal, T::PoweredRemote, kStop, kStop},
    {T::InvincibleLocal, T::BaitedLocal, kDetect, kRemove},
    {T::InvincibleLocal, T::BaitedRemote, kDetect, kRemove},
    {T::InvincibleLocal, T::MuzzledLocal, kStop, kStop},
    {T::InvincibleLocal, T::MuzzledRemote, kStop, kStop},
    {T::InvincibleRemote, T::InvincibleRemote, kStop, kStop},
    {T::InvincibleRemote, T::PoweredLocal, kStop, kStop},
    {T::InvincibleRemote, T::PoweredRemote, kStop, kStop},
    {T::InvincibleRemote, T::BaitedLocal, kDetect, kRemove},
    {T::InvincibleRemote, T::MuzzledLocal, kStop, kStop},
    {T::InvincibleRemote, T::MuzzledRemote, kStop, kStop},
    {T::PoweredLocal, T::BaitedLocal, kDetect, kRemove},
    {T::PoweredLocal, T::BaitedRemote, kDetect, kRemove},
    {T::PoweredLocal, T::MuzzledLocal, kStop, kStop},
    {T::PoweredLocal, T::MuzzledRemote, kStop, kStop},
    {T::PoweredRemote, T::BaitedLocal, kDetect, kRemove},
    {T::PoweredRemote, T::MuzzledLocal, kStop, kStop},
    {T::PoweredRemote, T::MuzzledRemote, kStop, kStop},
};
// Stops the build when a row is added or lost without this count being changed on purpose.
static_assert(sizeof(kPairs) / sizeof(kPairs[0]) == 67);

// The entity's bounding box moved to a position; an all-zero box without a computed one.
AARectangle boundsAt(Entity* entity, const Vector2& position) {
    const auto* bounds = entity->getComponent<BoundingBoxCpt>();
    if (!bounds || bounds->isUnset()) return AARectangle(0.0f, 0.0f, 0.0f, 0.0f);
    return bounds->box.translated(position);
}

bool isLocalPlayer(const Entity* entity) { return entity && entity->getComponent<LocalPlayerControllerCpt>() != nullptr; }

Vector2 currentPosition(const Entity* entity) {
    const auto* transform = entity ? entity->getComponent<TransformCpt>() : nullptr;
    return transform ? transform->position : Vector2();
}

// The payload goes out by address and the callers here pass temporaries, so the pointer is good
// only until the post returns. The size comes from the payload type's own constant, not from
// sizeof.
template <class T>
void postGameEvent(const T& payload) {
    GameEventHooks::get().postEvent(BaseEvent<T>::getTypeId(), &payload, T::kPostedSize);
}

// May return null, so each use tests the pointer first.
HapticMgr* haptics() { return HapticMgr::getSingleton(); }

// The contact as the other party of a body contact sees it.
CollisionContact mirrored(const CollisionContact& c) {
    CollisionContact m = c;
    m.normal = -c.normal;
    m.body = c.other;
    m.other = c.body;
    m.bodyType = c.otherType;
    m.otherType = c.bodyType;
    m.bodyPosition = c.otherPosition;
    m.otherPosition = c.bodyPosition;
    m.bodyRemoved = c.otherRemoved;
    m.otherRemoved = c.bodyRemoved;
    return m;
}

} // namespace

CollisionsMgr::CollisionsMgr(CharacterEngine* engine) : m_engine(engine), m_solver(std::make_unique<CollisionsSolver>()) {}

CollisionsMgr::~CollisionsMgr() = default;

// Looked up anew on each call, so a manager made without an engine uses whichever instance exists
// at that moment. The result can still be null, which the callers test.
CharacterEngine* CollisionsMgr::engine() const { return m_engine ? m_engine : CharacterEngine::getInstance(); }

void CollisionsMgr::rebuild() {
    ++m_rebuilds;
    initLevel();
}

// The order matters: the reset comes before the types and responses are set, the shapes come
// before the cells that refer to them. Without an engine or a tiled world the grid is 0 by 0 and
// no cell is ever visited.
void CollisionsMgr::initLevel() {
    CollisionsSolver& solver = *m_solver;
    solver.reset();
    solver.setTypeCount(CollisionType::kCount);
    solver.setExcludeStartContacts(false);
    for (const PairResponses& pair : kPairs) solver.setPairResponses(pair.a, pair.b, pair.ra, pair.rb);

    CharacterEngine* game = engine();
    const TiledWorld* tiles = game ? game->getTiledWorld() : nullptr;
    m_width = tiles ? tiles->getWidth() : 0;
    m_height = tiles ? tiles->getHeight() : 0;
    // Cells hold no shape until updateTiles fills them at the end. The assignment may move the
    // array, which is why the grid is handed to the solver only afterwards.
    m_shapeOfCell.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), CollisionsSolver::kNoShape);

    // One shape per template that collides: every tile of the template shares it.
    EntityDataManager<EntityGD>* library = game ? game->getEntityWorld().getEntityMgr().getGDManager() : nullptr;
    uint32_t shapeless = 0;
    if (library) {
        for (const auto& record : library->getRecords()) {
            EntityGD* gd = record.loaded;
            // Only loaded templates with a transform are considered; one loaded later gets its
            // shape at the next initLevel.
            if (!gd || !gd->findComponentGD(Component<TransformCpt>::GetTypeId())) continue;
            CollisionCptGD* collision = nullptr;
            for (ComponentGDBase* definition : gd->m_definitions) {
                if (definition && definition->getComponentTypeId() == Component<CollisionCpt>::GetTypeId()) {
                    collision = dynamic_cast<CollisionCptGD*>(definition);
                    break;
                }
            }
            if (!collision) continue;
            // Cleared before the tests below, so a template that ends up without a shape does not
            // keep an index from an earlier level. updateTiles relies on this value.
            collision->shapeIndex = CollisionsSolver::kNoShape;
            const auto* bounds = dynamic_cast<const BoundingBoxCptGD*>(gd->findComponentGD(Component<BoundingBoxCpt>::GetTypeId()));
            if (!bounds) continue;
            // kNoShape marks an empty cell and cannot serve as an index, so the shapes stop just
            // short of it. Templates beyond that are counted and reported once after the loop.
            if (solver.getShapeCount() >= CollisionsSolver::kNoShape) {
                ++shapeless;
                continue;
            }
            // A start list that is too short counts as 0 on the missing axis.
            const float x = !bounds->start.empty() ? bounds->start[0] : 0.0f;
            const float y = bounds->start.size() > 1 ? bounds->start[1] : 0.0f;
            CollisionShape shape;
            // The half-unit shift moves a box given around the tile's centre to one measured from
            // the cell's corner. A start of (-0.5, -0.5) with size 1 by 1 becomes (0, 0) to (1,
            // 1), one whole cell of the grid set below.
            shape.box = AARectangle(Vector2(x, y), Vector2(x + bounds->width, y + bounds->height)).translated(Vector2(0.5f, 0.5f));
            shape.leftType = collision->leftType;
            shape.rightType = collision->rightType;
            shape.topType = collision->topType;
            shape.bottomType = collision->bottomType;
            shape.staticColl = collision->staticColl ? 1 : 0;
            collision->shapeIndex = solver.addShape(shape);
        }
    }
    if (shapeless) {
        printText("[game] error: more than %u templates need a collision shape; %u of them collide with nothing\n",
                  static_cast<unsigned>(CollisionsSolver::kNoShape), shapeless);
    }

    // updateTiles writes cells after this call without passing them again, so the array has to
    // keep its address. Resizing it anywhere else would need another setTileGrid.
    solver.setTileGrid(m_width, m_height, Vector2(1.0f, 1.0f), m_shapeOfCell.data());
    solver.setWorldSize(Vector2(static_cast<float>(m_width), static_cast<float>(m_height)));
    // Comes last because it reads the shape indices just stored in the templates.
    updateTiles();
}

// Rereads each cell's tile and copies its template's shape index, so it has to run again after
// tiles change for the solver to see it. It uses the size recorded by initLevel; a world of
// another size needs initLevel first.
void CollisionsMgr::updateTiles() {
    KESTO_PROFILE_SCOPE("Coll::updateTiles");
    CharacterEngine* game = engine();
    const TiledWorld* tiles = game ? game->getTiledWorld() : nullptr;
    for (int32_t y = 0; y < m_height; ++y) {
        for (int32_t x = 0; x < m_width; ++x) {
            Entity* tile = tiles ? tiles->getTile(x, y) : nullptr;
            const CollisionCptGD* gd = tile ? getCollisionGD(tile->getComponent<CollisionCpt>()) : nullptr;
            // Cells are stored row by row: with a width of 28, the cell (3, 2) is entry 2 x 28 + 3
            // = 59.
            uint8_t& entry = m_shapeOfCell[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
            if (gd && gd->shapeIndex != CollisionsSolver::kNoShape) {
                entry = gd->shapeIndex;
            } else {
                // A cell with nothing to collide with also loses its consumed mark, so the mark
                // does not carry over to a tile placed there later. Cells that have a shape keep
                // theirs.
                m_solver->clearConsumed(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
                entry = CollisionsSolver::kNoShape;
            }
        }
    }
}

// Enters one actor as a moving box, unless it is dead, not tagged active, or lacks a collision or
// transform component. The owner must be the actor's index in m_actors, since handleContact looks
// the entity up by it.
void CollisionsMgr::addBody(Entity* entity, int64_t owner, const Vector2& offset) {
    const auto* collision = entity->getComponent<CollisionCpt>();
    const auto* transform = entity->getComponent<TransformCpt>();
    if (!collision || !transform || isEntityDead(entity) || !entity->hasTag(kTagActive)) return;
    const CollisionCptGD* gd = getCollisionGD(collision);
    CollisionBody body;
    body.owner = owner;
    // The body covers the whole move of this frame. Adding the offset to both ends shifts the path
    // without changing its length or direction.
    body.startPos = transform->previousPosition + offset;
    body.endPos = transform->position + offset;
    body.startBox = boundsAt(entity, body.startPos);
    body.endBox = boundsAt(entity, body.endPos);
    body.leftType = collision->leftType();
    body.rightType = collision->rightType();
    body.topType = collision->topType();
    body.bottomType = collision->bottomType();
    body.staticColl = gd && gd->staticColl ? 1 : 0;
    body.tilesOnly = 0;
    // Title characters and missiles are the ones entered as active; a ghost, for one, gets 0.
    body.active = entity->getComponent<GulperCpt>() || entity->getComponent<MissileCpt>() ? 1 : 0;
    m_solver->addBody(body);
}

// All bodies are entered before solving, and solving ends before any contact is handled, so a
// death caused by one contact does not alter the solver's result for the others. Without an engine
// the check is counted but nothing else happens.
void CollisionsMgr::checkCollisions() {
    ++m_checks;
    KESTO_PROFILE_SCOPE("checkCollisions");
    CharacterEngine* game = engine();
    if (!game) return;
    CollisionsSolver& solver = *m_solver;
    solver.clearBodies();
    // Handling a contact may take actors off the engine's list: the pass keeps its own copy.
    m_actors = game->getActiveActors();
    CollisionHooks& hooks = CollisionHooks::get();
    for (size_t i = 0; i < m_actors.size(); ++i) {
        Entity* entity = m_actors[i];
        const CollisionCpt* collision = entity ? entity->getComponent<CollisionCpt>() : nullptr;
        const CollisionCptGD* gd = getCollisionGD(collision);
        // Actors whose template is marked as a tile are left out, because tiles reach the solver
        // through the grid. An actor without a collision definition is still entered.
        if (!collision || (gd && gd->tile) || !entity->hasTag(kTagActive)) continue;
        addBody(entity, static_cast<int64_t>(i), Vector2());
        Vector2 offset;
        // An actor with a teleport offset gets a second body at the shifted place, so it can be
        // hit at both ends. Both bodies carry the same owner index, so a contact of either leads
        // back to the same entity.
        if (hooks.getTeleportOffset(entity, offset)) addBody(entity, static_cast<int64_t>(i), offset);
    }
    solver.solve();
    const auto& contacts = solver.getResolvedContacts();
    for (size_t k = 0; k < contacts.size(); ++k) handleContact(contacts[k]);
}

// Finds the two entities of a contact and sends it on by what the first one is. For a body
// contact, other is a body index; for a tile contact, other and otherY are the cell. A contact is
// dropped when either entity cannot be found, for example when the cell no longer has a tile.
void CollisionsMgr::handleContact(const CollisionContact& contact) {
    const CollisionsSolver& solver = *m_solver;
    const auto actorOf = [&](uint16_t body) -> Entity* {
        const int64_t owner = solver.getBody(body).owner;
        return owner >= 0 && static_cast<size_t>(owner) < m_actors.size() ? m_actors[static_cast<size_t>(owner)] : nullptr;
    };
    Entity* me = actorOf(contact.body);
    Entity* other = nullptr;
    const bool body = contact.kind == CollisionContact::Body;
    if (body) {
        other = actorOf(contact.other);
    } else if (CharacterEngine* game = engine(); game && game->getTiledWorld()) {
        other = game->getTiledWorld()->getTile(contact.other, contact.otherY);
    }
    if (!me || !other) return;
    const Vector2 myFinal = solver.getFinalPosition(contact.body);
    // A tile has no body and so no final position; it is passed as a default vector.
    const Vector2 otherFinal = body ? solver.getFinalPosition(contact.other) : Vector2();
    if (me->getComponent<GulperCpt>()) {
        handleGulperContact(contact, me, other, myFinal, otherFinal);
    } else {
        handleOtherContact(contact, me, other);
    }
}

// The tests on the other entity do not exclude each other: each matching component adds its own
// effect. The deaths come last, so events and explosions go out before killCharacter is called on
// either side.
void CollisionsMgr::handleGulperContact(const CollisionContact& contact, Entity* me, Entity* other, const Vector2& myFinal,
                                        const Vector2& otherFinal) {
    CollisionHooks& hooks = CollisionHooks::get();
    const bool localMe = isLocalPlayer(me);
    const bool localOther = isLocalPlayer(other);

    if (other->getComponent<GulperCpt>()) {
        // The eater comes first whatever the order of the two in the actor list.
        if (contact.bodyRemoved && !contact.otherRemoved) {
            // The final positions are swapped along with the contact, so each stays with its
            // character. If the first body is GulperLocal and the second EnergizedLocal, the table
            // removes the first, and the energized one is passed as the eater.
            hooks.onGulpersMeet(mirrored(contact), other, me, otherFinal, myFinal);
        } else {
            hooks.onGulpersMeet(contact, me, other, myFinal, otherFinal);
        }
        // The bump is requested for each such meeting and told whether a local player takes part;
        // the haptics and the contact flag are kept for meetings that involve one.
        hooks.playGulperBump(localMe || localOther);
        if (localMe || localOther) {
            if (HapticMgr* h = haptics()) h->playMediumImpact();
            hooks.setContactFlag();
        }
    }
    if (other->getComponent<GhostCpt>()) {
        // Leaving here drops the whole contact, including the kills at the end, so neither side
        // dies while the ghost is spawning.
        if (hooks.isGhostSpawning(other)) return;
        if (localMe || localOther) {
            if (HapticMgr* h = haptics()) h->playLightImpact();
            hooks.setContactFlag();
        }
    }
    // A missile met by a title character explodes whether or not the contact removes it, while
    // handleOtherContact asks for the removal flag.
    if (other->getComponent<MissileCpt>()) hooks.postMissileExplosion(other, currentPosition(me), 1);
    if (other->getComponent<PickableCpt>()) {
        // The last two values are a cell only for a tile contact; for a pickable entered as a
        // body, contact.other is a body index. The first value is true when the pickable lacks the
        // tile tag.
        postGameEvent(PickableEvent::make(!other->hasTag(kTagTile), static_cast<int32_t>(getEntityGuid(me)),
                                          static_cast<int32_t>(getEntityGuid(other)), contact.other, contact.otherY));
        const auto* local = me->getComponent<LocalPlayerControllerCpt>();
        // Sound and haptics are for a human at this device; the event above is posted for bots and
        // remote players as well.
        if (local && hooks.isPlayerHuman(local->controllerNum)) {
            if (other->hasTag(kTagGulpDot)) {
                if (hooks.countActivePlayers() >= 2 && MatchServices::get().getGameKind() == 2) {
                    hooks.playDotEatenLocal();
                } else {
                    hooks.playDotEaten();
                }
            }
            if (HapticMgr* h = haptics()) h->playSelection();
        }
    }
    if (other->getComponent<PowerUpPelletCpt>()) {
        hooks.onTutorialPowerUpPelletEaten();
        // The event carries the moment of contact within the frame rather than the frame's end,
        // then the pellet and after it the eater.
        postGameEvent(PowerPelletEatenEvent<PowerUpPelletSystem>::make(
            getContactGameTime(contact.time), static_cast<int32_t>(getEntityGuid(other)), static_cast<int32_t>(getEntityGuid(me)),
            hooks.getPelletPower(other), true));
        if (HapticMgr* h = haptics()) h->playHeavyImpact();
    }
    if (other->getComponent<PowerDownPelletCpt>()) {
        // Unlike the power-up event, whose last value is always true, this one passes false while
        // the eater still has invincibility left.
        postGameEvent(PowerPelletEatenEvent<PowerDownPelletSystem>::make(
            getContactGameTime(contact.time), static_cast<int32_t>(getEntityGuid(other)), static_cast<int32_t>(getEntityGuid(me)),
            hooks.getPelletPower(other), !(hooks.getInvincibility(me) > 0.0f)));
        if (HapticMgr* h = haptics()) h->playHeavyImpact();
    }
    // The killer's guid and the cause are both taken from the other entity, so a removal by
    // something that is neither ghost nor title character is recorded with the cause None.
    if (contact.bodyRemoved) {
        hooks.killCharacter(me, getEntityGuid(other), getKillCause(other));
        if (localMe) {
            if (HapticMgr* h = haptics()) h->playHeavyImpact();
        }
    }
    // Dots and pellets are removed by contacts too, but they are dealt with through the events
    // above; only characters are killed here.
    if (contact.otherRemoved && (other->getComponent<GulperCpt>() || other->getComponent<GhostCpt>())) {
        hooks.killCharacter(other, getEntityGuid(me), getKillCause(me));
        if (localMe) {
            if (HapticMgr* h = haptics()) h->playHeavyImpact();
        }
    }
}

// Handles contacts whose first entity is not a title character. Only missiles have an effect, and
// only when the contact removes them; each explosion is given the position of the entity that was
// hit. When two missiles remove each other, both explode.
void CollisionsMgr::handleOtherContact(const CollisionContact& contact, Entity* me, Entity* other) {
    CollisionHooks& hooks = CollisionHooks::get();
    if (me->getComponent<MissileCpt>() && contact.bodyRemoved) hooks.postMissileExplosion(me, currentPosition(other), 1);
    if (other->getComponent<MissileCpt>() && contact.otherRemoved) hooks.postMissileExplosion(other, currentPosition(me), 1);
}

// A contact time of 1 is the end of the frame and 0 its start, so the result is never later than
// the current game time for times in that range. With game time 5000 and a frame of 16, a contact
// at 0.25 gives 5000 - 12 = 4988. Without an engine the result is 0.
int64_t getContactGameTime(float contactTime) {
    CharacterEngine* game = CharacterEngine::getInstance();
    if (!game) return 0;
    const float frame = static_cast<float>(game->getFrameTime());
    return game->getGameTime() + static_cast<int64_t>(std::trunc((contactTime - 1.0f) * frame));
}

// A ghost is recognised before a title character. For the latter the power decides: type 0 counts
// as eaten by an energizer, any other type as eaten by a gulper. Null or another kind of entity,
// such as a plain missile, gives None.
DeathCause getKillCause(Entity* killer) {
    if (!killer) return DeathCause::None;
    if (killer->getComponent<GhostCpt>()) return DeathCause::EatenByGhost;
    if (killer->getComponent<GulperCpt>()) {
        return CollisionHooks::get().getPowerUpType(killer) == 0 ? DeathCause::EatenByEnergizer : DeathCause::EatenByGulper;
    }
    return DeathCause::None;
}
