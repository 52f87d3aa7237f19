/*
 * Runs a beam that follows its holder's direction to the next wall, charges on a character inside
 * it, then fires and kills. A tick has three steps in a fixed order: aim and charge, measure the
 * beam and find who stands in it, then update model and particles. The charge step reads the
 * target flag left by the previous tick's beam pass, so a character entering the beam starts the
 * charge one tick later. Box, charge and particles live in the component, and the queries at the
 * end test the box stored by the last beam pass.
 */
#include "game/rules/powers/LaserSystem.h"

#include "engine/graphics/GameElement.h"
#include "engine/core/hash/HashedName.h"
#include "engine/ecs/EntityFilter.h"
#include "game/world/BoundingBoxComponents.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/CharacterUtils.h"
#include "game/characters/movement/Direction.h"
#include "game/characters/movement/TileGeometry.h"
#include "game/rules/powers/PowerServices.h"
#include "game/world/ActorFactory.h"
#include "game/world/EntityAreaQuery.h"
#include "game/rules/RulesEngine.h"
#include "game/world/GameViewServices.h"
#include "game/world/Skinned3DObjectCpt.h"
#include "game/world/Skinned3DObjectCptGD.h"
#include "game/world/ViewPresence.h"
#include "game/world/ViewTransformCpt.h"
#include "game/world/WorldComponents.h"
#include "game/characters/DeadSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Kesto;

void LaserCptGD::reflect(ReflectiveFunctor& functor) {
    reflectField(functor, width, "width");
    reflectField(functor, chargeUpDuration, "chargeUpDuration");
    reflectField(functor, laserBeamDuration, "laserBeamDuration");
    reflectField(functor, glowStartOffset, "glowStartOffset");
    reflectField(functor, endParticlesOffsetOnWalls, "endParticlesOffsetOnWalls");
    reflectField(functor, endParticlesOffsetOnCharacters, "endParticlesOffsetOnCharacters");
    reflectField(functor, laserParticlesBaseId, "laserParticlesBaseId");
    reflectField(functor, separatorId, "separatorId");
    reflectField(functor, pointerId, "pointerId");
    reflectField(functor, beamChargeId, "beamChargeId");
    reflectField(functor, beamFireId, "beamFireId");
    reflectField(functor, startParticlesId, "startParticlesId");
    reflectField(functor, endParticlesId, "endParticlesId");
    reflectPowerUpKeys(functor);
}

// The default width 0.5 gives 0.25, and a width of 3 is cut to 1. The comparison is also false for
// NaN, which therefore gives 0.
float LaserCptGD::halfWidth() const { return width > 0.0f ? std::min(width * 0.5f, 1.0f) : 0.0f; }

const LaserCptGD& LaserCpt::laserGD() const {
    static const LaserCptGD defaults;
    const auto* gd = dynamic_cast<const LaserCptGD*>(getGD());
    return gd ? *gd : defaults;
}

void LaserCpt::onOutPhase() { PowerServices::get().onPowerSound(PowerSound::LaserLoopStop); }

namespace {

// Without a holder or a direction component the result is NONE, which leads to a beam of length 0.
Direction directionOf(const Entity* holder) {
    const DirectionCpt* direction = holder ? holder->getComponent<DirectionCpt>() : nullptr;
    return direction ? vectorToDirection(direction->motion) : NONE;
}

// The axis test comes first, so that a value such as NONE is never turned into a vector.
Vector2 unitOf(int32_t direction) { return isAxisDirection(direction) ? directionToVector(static_cast<Direction>(direction)) : Vector2(); }

} // namespace

// Joins base, state, set and colour. With the default keys, the pointer state, the start set and
// the colour "yellow" this gives "laser_particles_idle_start_set_yellow". A null colour leaves the
// name ending in the separator.
std::string LaserSystem::particleDrawableName(const LaserCptGD& gd, const std::string& statePart, const std::string& setPart,
                                              const char* colourName) {
    const std::string& sep = gd.separatorId;
    return gd.laserParticlesBaseId + sep + statePart + sep + setPart + sep + (colourName ? colourName : "");
}

Entity* LaserSystem::createParticle(const LaserCpt& laser, const std::string& statePart, const std::string& setPart, const Vector2& position, GameElement** view) {
    // Cleared before the early returns, so the caller never keeps an old view when no actor is
    // made.
    if (view) *view = nullptr;
    RulesEngine* engine = RulesEngine::getInstance();
    if (!engine) return nullptr;
    const LaserCptGD& gd = laser.laserGD();
    // Particle actors share one layout; the drawable name built below is what tells them apart.
    Entity* actor = engine->getActorFactory().createActor(HashedName(gd.particleLayout.c_str()).value);
    if (!actor) return nullptr;
    engine->addSpawnedActor(actor);
    const GulperCpt* holder = laser.holder ? laser.holder->getComponent<GulperCpt>() : nullptr;
    const std::string name = particleDrawableName(gd, statePart, setPart, holder ? getPlayerColorName(*holder) : "");
    GameElement* created = hasDrawable(actor) ? GameViewServices::get().createDrawableView(actor, HashedName(name.c_str()).value) : nullptr;
    if (view) *view = created;
    if (ViewTransformCpt* lift = actor->getComponent<ViewTransformCpt>()) {
        const Skinned3DObjectCpt* model = laser.getEntity()->getComponent<Skinned3DObjectCpt>();
        const auto* modelGD = model ? static_cast<const Skinned3DObjectCptGD*>(model->getGD()) : nullptr;
        // Raises the particle by the height offset of the laser's own model, on top of the height
        // its layout gave it, so that both are lifted alike.
        if (modelGD) lift->z += modelGD->getOffset(2);
    }
    placeEntityAt(actor, position);
    return actor;
}

LaserCpt* LaserSystem::apply(Entity* holder) {
    if (!canApply(holder)) return nullptr;
    Entity* actor = createPowerActor("Laser");
    LaserCpt* laser = actor ? actor->getComponent<LaserCpt>() : nullptr;
    if (!laser) {
        destroyActor(actor);
        return nullptr;
    }
    // The reset comes before the holder and direction are filled in, so that it cannot wipe them.
    laser->reset();
    const Vector2 at = getEntityPosition(holder);
    placeEntityAt(actor, at);
    // Must be set before the particles are created, because their colour is read from the holder.
    laser->holder = holder;
    laser->direction = directionOf(holder);
    addSpawnedActor(actor);
    const LaserCptGD& gd = laser->laserGD();
    const std::string* states[3] = {&gd.pointerId, &gd.beamChargeId, &gd.beamFireId};
    // Fills the six slots as pairs: i / 2 picks the state and i % 2 the start or end set, so slot
    // 3 is the end of the charge state. updateLooks relies on this same order.
    for (size_t i = 0; i < laser->particleActors.size(); ++i) {
        const std::string& set = i % 2 == 0 ? gd.startParticlesId : gd.endParticlesId;
        laser->particleActors[i] = createParticle(*laser, *states[i / 2], set, at, &laser->particleViews[i]);
    }
    return laser;
}

void LaserSystem::tick(LaserCpt& laser, int64_t ms) {
    aimAndCharge(laser, ms);
    beamPass(laser);
    updateLooks(laser);
}

// Steps the charge. Only phase 1 can advance it; phases 0 and 2 fall through to the reset at the
// end, and another phase leaves the charge as it was.
void LaserSystem::aimAndCharge(LaserCpt& laser, int64_t ms) {
    const LaserCptGD& gd = laser.laserGD();
    placeEntityAt(laser.getEntity(), getEntityPosition(laser.holder));
    laser.direction = directionOf(laser.holder);
    if (TransformCpt* transform = laser.getEntity()->getComponent<TransformCpt>()) {
        transform->orientation = directionToAngle(static_cast<Direction>(laser.direction));
    }
    const int32_t phase = holderPhaseOf(laser);
    const float c = gd.chargeUpDuration;
    const float b = gd.laserBeamDuration;
    bool advance = false;
    switch (phase) {
    case 0:
    case 2: break;
    // Below the charge duration the time runs only while a target is seen; after that it runs on
    // by itself, so a shot finishes even if the target leaves. With both durations 250 and ticks
    // of 100 ms, the laser fires at 300, still advances at 500 to 600, and is reset in the next
    // tick.
    case 1: advance = (laser.targetSeen && laser.chargeTime < c) || (c <= laser.chargeTime && laser.chargeTime <= c + b); break;
    default: return;
    }
    if (advance) {
        // A time of exactly 0 marks the start of a charge, so the loop sound starts once per
        // charge.
        if (laser.chargeTime == 0.0f) PowerServices::get().onPowerSound(PowerSound::LaserLoop);
        laser.chargeTime += static_cast<float>(ms);
        // A charge duration of 0 counts as fully charged instead of dividing by zero.
        laser.chargeProgress = c > 0.0f ? std::clamp(laser.chargeTime / c, 0.0f, 1.0f) : 1.0f;
        // The firing flag keeps the attack sound to one per shot.
        if (!laser.firing && laser.chargeTime >= c) {
            laser.firing = true;
            PowerServices::get().onPowerSound(PowerSound::LaserAttack);
        }
        return;
    }
    // Reached in every idle tick too, so the stop sound is sent only if a charge was running. A
    // charge broken off early, say at 200 of 250, is lost and begins again from 0.
    if (laser.chargeTime != 0.0f) PowerServices::get().onPowerSound(PowerSound::LaserLoopStop);
    laser.chargeTime = 0.0f;
    laser.chargeProgress = 0.0f;
    laser.firing = false;
}

// Lays the box along the direction, relative to the laser, with h to each side. From (5, 5) facing
// LEFT with length 4 and h 0.25, the box is (-4, -0.25, 0, 0.25) and the end is (1, 5). UP is
// towards larger y.
void LaserSystem::shapeBeam(LaserCpt& laser, const Vector2& p, float length, float h) {
    // A beam never has a negative length (a holder against a wall, or a wormhole just ahead).
    const float l = isAxisDirection(laser.direction) ? std::max(length, 0.0f) : 0.0f;
    float box[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Vector2 end = p;
    switch (laser.direction) {
    case LEFT: box[0] = -l, box[1] = -h, box[2] = 0.0f, box[3] = h, end = Vector2(p.x - l, p.y); break;
    case RIGHT: box[0] = 0.0f, box[1] = -h, box[2] = l, box[3] = h, end = Vector2(p.x + l, p.y); break;
    case UP: box[0] = -h, box[1] = 0.0f, box[2] = h, box[3] = l, end = Vector2(p.x, p.y + l); break;
    case DOWN: box[0] = -h, box[1] = -l, box[2] = h, box[3] = 0.0f, end = Vector2(p.x, p.y - l); break;
    default: break;
    }
    laser.beamLength = l;
    laser.beamEnd = end;
    std::copy(box, box + 4, laser.box);
    // The entity's bounding box gets the same box, so it keeps matching the beam as it turns or
    // changes length.
    if (BoundingBoxCpt* bounds = laser.getEntity() ? laser.getEntity()->getComponent<BoundingBoxCpt>() : nullptr) {
        bounds->box = AARectangle(box[0], box[1], box[2], box[3]);
    }
}

// The stored box is relative, so it is shifted by the laser actor's present position.
AARectangle LaserSystem::worldBox(const LaserCpt& laser) {
    const Vector2 p = getEntityPosition(laser.getEntity());
    return AARectangle(p.x + laser.box[0], p.y + laser.box[1], p.x + laser.box[2], p.y + laser.box[3]);
}

void LaserSystem::beamPass(LaserCpt& laser) {
    const LaserCptGD& gd = laser.laserGD();
    const Vector2 p = getEntityPosition(laser.getEntity());
    float length = 0.0f;
    if (isAxisDirection(laser.direction)) {
        const Direction d = static_cast<Direction>(laser.direction);
        // A free distance of 6 gives a beam of 5.5, or 3.5 with a wormhole ahead. The result can
        // be negative, as with a distance of 2 before a wormhole, and shapeBeam then makes it 0.
        length = freeDistanceAlong(p, d) - 0.5f;
        if (isWormholeAhead(p, d)) length -= 2.0f;
    }
    shapeBeam(laser, p, length, gd.halfWidth());

    std::vector<Entity*> gulpers;
    std::vector<Entity*> ghosts;
    // A beam of no length hits nobody, so it also cannot start a charge.
    if (laser.beamLength > 0.0f) {
        for (ActorAreaQuery q = ActorAreaQuery::begin(worldBox(laser), true); !q.isEnd(); q.next()) {
            Entity* e = q.current();
            if (!e || e == laser.holder || DeadSystem::isDead(e)) continue;
            if (e->getComponent<GulperCpt>()) {
                gulpers.push_back(e);
            } else if (e->getComponent<GhostCpt>()) {
                ghosts.push_back(e);
            }
        }
    }
    // Title characters come before ghosts, whatever order the query found them in; the kills below
    // follow this order.
    std::vector<Entity*> hits = gulpers;
    hits.insert(hits.end(), ghosts.begin(), ghosts.end());
    // Invincible characters count here: they are spared by the kill loop, yet they still charge
    // the laser.
    laser.targetSeen = !hits.empty();
    updateHitParticles(laser, hits);

    // The target flag and the hit particles are updated on every device; the kills are left to the
    // one that simulates the holder.
    if (!laser.firing || !laser.holder || !isSimulatedLocally(laser.holder)) return;
    CharacterSystem* characters = getWorld()->find<CharacterSystem>();
    if (!characters) return;
    const ActorGUID killer = getEntityGuid(laser.holder);
    for (Entity* hit : hits) {
        const GulperCpt* gulper = hit->getComponent<GulperCpt>();
        if (gulper && gulper->invincibility > 0.0f) continue;
        characters->killCharacter(hit, killer, DeathCause::Laser);
    }
}

// Keeps one particle per character in the beam. Every record is first marked stale, each character
// found again clears its mark, and what is still stale at the end has left the beam and is
// removed.
void LaserSystem::updateHitParticles(LaserCpt& laser, const std::vector<Entity*>& hits) {
    if (hits.empty()) {
        for (LaserHitParticle& record : laser.hitParticles) destroyActor(record.actor);
        laser.hitParticles.clear();
        return;
    }
    for (LaserHitParticle& record : laser.hitParticles) record.stale = true;
    const Vector2 u = unitOf(laser.direction);
    const float offset = laser.laserGD().endParticlesOffsetOnCharacters;
    for (Entity* hit : hits) {
        // Records are matched by the character's network id, so a character that stays in the beam
        // keeps its particle instead of getting a new one each tick.
        const int32_t id = static_cast<int32_t>(getEntityGuid(hit));
        auto it = std::find_if(laser.hitParticles.begin(), laser.hitParticles.end(), [id](const LaserHitParticle& r) { return r.networkId == id; });
        if (it != laser.hitParticles.end()) {
            // The default offset -0.4 moves the particle back towards the holder: for a beam to
            // the right and a character at x = 6 it sits at x = 5.6.
            placeEntityAt(it->actor, getEntityPosition(hit) + u * offset);
            it->stale = false;
        } else {
            GameElement* view = nullptr;
            const LaserCptGD& gd = laser.laserGD();
            Entity* actor = createParticle(laser, gd.beamChargeId, gd.endParticlesId, getEntityPosition(hit), &view);
            if (view) view->start();
            laser.hitParticles.push_back({id, actor, false});
        }
    }
    for (size_t i = 0; i < laser.hitParticles.size();) {
        if (!laser.hitParticles[i].stale) {
            ++i;
            continue;
        }
        destroyActor(laser.hitParticles[i].actor);
        // The last record takes the place of the removed one, and the index stays put so that the
        // moved record is checked as well.
        laser.hitParticles[i] = laser.hitParticles.back();
        laser.hitParticles.pop_back();
    }
}

void LaserSystem::updateLooks(LaserCpt& laser) {
    const LaserCptGD& gd = laser.laserGD();
    // Only the second scale axis carries the beam's length; the other two keep their values.
    if (Skinned3DObjectCpt* model = laser.getEntity()->getComponent<Skinned3DObjectCpt>()) model->scale[1] = laser.beamLength;
    const float t = laser.chargeTime;
    const float c = gd.chargeUpDuration;
    // Uses the limits of aimAndCharge: with both durations 250, times from 250 to 500 show fire,
    // and earlier ones show charge if a target is seen. The flag comes from this tick's beam pass,
    // so the charge look can appear while the time is still 0.
    if (laser.targetSeen && t < c) {
        laser.shownParticles = 1;
    } else if (t >= c && t <= c + gd.laserBeamDuration) {
        laser.shownParticles = 2;
    } else {
        laser.shownParticles = 0;
    }
    // Each state's pair of views shows only while that state is shown; a view starts only when stopped.
    for (size_t i = 0; i < laser.particleViews.size(); ++i) {
        GameElement* view = laser.particleViews[i];
        if (!view) continue;
        if (static_cast<int32_t>(i / 2) == laser.shownParticles) {
            if (view->isStopped()) view->start();
        } else {
            view->stop();
        }
    }
    const Vector2 p = getEntityPosition(laser.getEntity());
    const Vector2 u = unitOf(laser.direction);
    // All six actors are moved, hidden ones too, so a change of state shows its pair in the right
    // place at once. With the defaults and a beam of 5.5, start particles sit 0.5 ahead of the
    // laser and end particles 5.5 ahead.
    for (size_t i = 0; i < laser.particleActors.size(); ++i) {
        const float along = i % 2 == 0 ? gd.glowStartOffset : laser.beamLength + gd.endParticlesOffsetOnWalls;
        placeEntityAt(laser.particleActors[i], p + u * along);
    }
}

void LaserSystem::destroyPowerEntities(LaserCpt& laser) {
    for (Entity*& particle : laser.particleActors) {
        destroyActor(particle);
        particle = nullptr;
    }
    // The views were made for the actors just destroyed, so their pointers are dropped along with
    // them.
    laser.particleViews.fill(nullptr);
    for (LaserHitParticle& record : laser.hitParticles) destroyActor(record.actor);
    laser.hitParticles.clear();
    destroyActor(laser.getEntity());
    PowerServices::get().onPowerSound(PowerSound::LaserLoopStop);
}

// Counts a beam whether or not it is firing, so an idle or charging laser also gives true.
bool LaserSystem::isInAnyBeam(const Vector2& position) const {
    if (!m_filter) return false;
    for (Entity* e : m_filter->getEntities()) {
        const LaserCpt* laser = e->getComponent<LaserCpt>();
        if (laser && worldBox(*laser).contains(position.x, position.y)) return true;
    }
    return false;
}

// Uses the same area query as the beam pass, but does not leave out the holder or the dead.
bool LaserSystem::isEntityInAnyBeam(const Entity* entity) const {
    if (!m_filter || !entity) return false;
    for (Entity* e : m_filter->getEntities()) {
        const LaserCpt* laser = e->getComponent<LaserCpt>();
        if (!laser) continue;
        for (ActorAreaQuery q = ActorAreaQuery::begin(worldBox(*laser), true); !q.isEnd(); q.next()) {
            if (q.current() == entity) return true;
        }
    }
    return false;
}

// Distance to the edge of the box, 0 inside it. For a box from (0, -0.25) to (4, 0.25) and the
// position (5, 1), dx is 1 and dy is 0.75, which gives 1.25. A box with almost no width or height
// counts as no beam and gives the largest float.
float LaserSystem::distanceToBeam(const LaserCpt& laser, const Vector2& position) {
    const AARectangle box = worldBox(laser);
    const float w = box.maxX - box.minX;
    const float h = box.maxY - box.minY;
    if (w <= 1.1920929e-7f || h <= 1.1920929e-7f) return std::numeric_limits<float>::max();
    const float cx = (box.minX + box.maxX) * 0.5f;
    const float cy = (box.minY + box.maxY) * 0.5f;
    const float dx = std::max(0.0f, std::fabs(position.x - cx) - w * 0.5f);
    const float dy = std::max(0.0f, std::fabs(position.y - cy) - h * 0.5f);
    return std::sqrt(dx * dx + dy * dy);
}

// Without a laser the result stays the largest float, so a caller's "closer than" test simply
// fails.
float LaserSystem::distanceToNearestBeam(const Vector2& position) const {
    float best = std::numeric_limits<float>::max();
    if (!m_filter) return best;
    for (Entity* e : m_filter->getEntities()) {
        if (const LaserCpt* laser = e->getComponent<LaserCpt>()) best = std::min(best, distanceToBeam(*laser, position));
    }
    return best;
}

// With several lasers, the getters below describe the first in the filter alone.
const LaserCpt* LaserSystem::firstLaser() const {
    if (!m_filter || m_filter->getEntities().empty()) return nullptr;
    return m_filter->getEntities().front()->getComponent<LaserCpt>();
}

// A beam of 5.5 with the default width 0.5 gives 11; a width that is not positive gives 0 instead
// of a division by zero.
float LaserSystem::getBeamLengthInWidths() const {
    const LaserCpt* laser = firstLaser();
    if (!laser) return 0.0f;
    const float width = laser->laserGD().width;
    return width > 0.0f ? laser->beamLength / width : 0.0f;
}

bool LaserSystem::isFiring() const {
    const LaserCpt* laser = firstLaser();
    return laser && laser->firing;
}

// Reports the charge rather than the progress of the power phase: 100 ms of a 250 ms charge give
// 0.4, and it stays at 1 while the laser fires.
float LaserSystem::getPhaseProgress() const {
    const LaserCpt* laser = firstLaser();
    return laser ? laser->chargeProgress : 0.0f;
}
