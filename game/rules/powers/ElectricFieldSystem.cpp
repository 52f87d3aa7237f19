/*
 * Turns the holder's power phase into a disc of changing radius and kills the characters whose
 * bodies reach into it. A tick first sets the radius, then moves the actors to the holder, then
 * chooses between the plain phase and the suspension after a wormhole passage. The search for
 * victims comes last because it needs the radius, centre and active flag of the same tick. The
 * queries and getters calculate no new state: they read what the last tick left in the component.
 */
#include "game/rules/powers/ElectricFieldSystem.h"

#include "engine/ecs/EntityFilter.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/CharacterUtils.h"
#include "game/rules/powers/PowerServices.h"
#include "game/world/ActorFactory.h"
#include "game/characters/DeadSystem.h"
#include "game/world/Skinned3DObjectCpt.h"
#include "game/world/WorldComponents.h"

#include <algorithm>
#include <vector>

using namespace Kesto;

void ElectricFieldCptGD::reflect(ReflectiveFunctor& functor) {
    reflectField(functor, radiusAtStart, "radiusAtStart");
    reflectField(functor, radiusAtEnd, "radiusAtEnd");
    reflectPowerUpKeys(functor);
}

const ElectricFieldCptGD& ElectricFieldCpt::fieldGD() const {
    static const ElectricFieldCptGD defaults;
    // The cast gives null for a missing definition and for one of another type; both cases fall
    // back to the shared defaults.
    const auto* gd = dynamic_cast<const ElectricFieldCptGD*>(getGD());
    return gd ? *gd : defaults;
}

void ElectricFieldCpt::reset() {
    holder = nullptr;
    active = false;
    radius = fieldGD().radiusAtStart;
    minRadius = fieldGD().radiusAtEnd;
}

void ElectricFieldCpt::onActivePhase() { PowerServices::get().onPowerSound(PowerSound::ElectricFieldLoop); }

void ElectricFieldCpt::onOutPhase() { PowerServices::get().onPowerSound(PowerSound::ElectricFieldLoopStop); }

namespace {

void setScale(Skinned3DObjectCpt* model, float scale) {
    if (!model) return;
    model->scale[0] = model->scale[1] = model->scale[2] = scale;
}

} // namespace

ElectricFieldCpt* ElectricFieldSystem::apply(Entity* holder) {
    if (!canApply(holder)) return nullptr;
    Entity* fieldActor = createPowerActor("ElectricField");
    ElectricFieldCpt* field = fieldActor ? fieldActor->getComponent<ElectricFieldCpt>() : nullptr;
    if (!field) {
        destroyActor(fieldActor);
        return nullptr;
    }
    Entity* plane = createPowerActor("ElectricPlane");
    const Vector2 at = getEntityPosition(holder);
    placeEntityAt(fieldActor, at);
    placeEntityAt(plane, at);
    field->reset();
    // Set after reset, which clears the holder.
    field->holder = holder;
    field->planeModel = plane ? plane->getComponent<Skinned3DObjectCpt>() : nullptr;
    addSpawnedActor(fieldActor);
    // A plane without a model has nothing to show.
    if (plane && !field->planeModel) {
        destroyActor(plane);
    } else if (plane) {
        addSpawnedActor(plane);
    }
    return field;
}

void ElectricFieldSystem::tick(ElectricFieldCpt& field, int64_t ms) {
    Entity* holder = field.holder;
    const ElectricFieldCptGD& gd = field.fieldGD();
    const GulperCpt* gulper = holder ? holder->getComponent<GulperCpt>() : nullptr;
    const int32_t phase = gulper ? gulper->powerPhase : -1;
    const float progress = holderProgressOf(field);
    switch (phase) {
    case 0: field.radius = gd.radiusAtStart; break;
    // With the defaults 10 and 2.5, a progress of 0.4 gives 10 - 0.4 * 7.5 = 7. The floor stops
    // the radius at 2.5 even if the progress runs past 1.
    case 1: field.radius = std::max(gd.radiusAtStart + progress * (gd.radiusAtEnd - gd.radiusAtStart), field.minRadius); break;
    case 2: field.radius = gd.radiusAtEnd; break;
    // Without a title character as holder the phase is -1 and the radius keeps its last value.
    default: break;
    }

    const Vector2 centre = getEntityPosition(holder);
    placeEntityAt(field.getEntity(), centre);
    if (field.planeModel) placeEntityAt(field.planeModel->getEntity(), centre);
    const MoveStateCpt* move = holder ? holder->getComponent<MoveStateCpt>() : nullptr;
    const bool teleported = move && move->teleported;
    // A passage starts the suspension, and a counter other than 0 keeps it going in later ticks.
    // Another passage meanwhile starts the count again from 0.
    if (field.suspensionTime != 0 || teleported) {
        if (teleported) {
            field.suspensionTime = 0;
            PowerServices::get().onPowerSound(PowerSound::ElectricFieldLoopStop);
        }
        field.suspensionTime += ms;
        // The field stays harmless even in the tick that ends the suspension; it can kill again
        // from the next tick, when the branch below sets the flag from the phase.
        field.active = false;
        // The ending phase is shown as it is, without replaying the appearing.
        if (phase == 2) {
            field.shownPhase = 2;
            field.shownProgress = progress;
        } else if (phase == 0 || phase == 1) {
            // With an appearing of 300 ms and ticks of 100, the passage tick counts 100, the third
            // reaches 300 and still shows the appearing, and the fourth counts 400 and ends it.
            if (field.suspensionTime > gd.animInDuration) {
                field.shownPhase = 1;
                field.shownProgress = progress;
                field.suspensionTime = 0;
                PowerServices::get().onPowerSound(PowerSound::ElectricFieldLoop);
            } else {
                field.shownPhase = 0;
                // An appearing of no length is shown whole (never 0 / 0).
                field.shownProgress = gd.animInDuration > 0 ? static_cast<float>(field.suspensionTime) / static_cast<float>(gd.animInDuration)
                                                            : 1.0f;
            }
        }
    } else if (phase >= 0 && phase <= 2) {
        field.active = phase == 1;
        field.shownPhase = phase;
        field.shownProgress = progress;
    }

    setScale(field.getEntity()->getComponent<Skinned3DObjectCpt>(), field.radius);
    setScale(field.planeModel, field.radius);

    // Radius and looks are updated on every device, but only the one that simulates the holder
    // goes on to the kills.
    if (!field.active || !holder || !isSimulatedLocally(holder)) return;
    CharacterSystem* characters = getWorld()->find<CharacterSystem>();
    EntityFilter* all = characters ? characters->getCharacterFilter() : nullptr;
    if (!all) return;
    const ActorGUID killer = getEntityGuid(holder);
    // Victims are collected first, so that no kill happens while the entity lists are being
    // walked.
    std::vector<Entity*> victims;
    for (Entity* e : all->getEntities()) {
        const GulperCpt* other = e->getComponent<GulperCpt>();
        if (!other || e == holder || DeadSystem::isDead(e) || other->invincibility > 0.0f) continue;
        if (isInside(field, centre, e, 0.0f)) victims.push_back(e);
    }
    // Ghosts come in a second pass, after the title characters, and have no invincibility to
    // check.
    for (Entity* e : all->getEntities()) {
        if (!e->getComponent<GhostCpt>() || e == holder || DeadSystem::isDead(e)) continue;
        if (isInside(field, centre, e, 0.0f)) victims.push_back(e);
    }
    for (Entity* victim : victims) characters->killCharacter(victim, killer, DeathCause::ElectricField);
}

// Compares distances from the centre strictly. A title character with model scale 1 adds 0.5, so
// in a field of radius 2.5 with margin 0 it is inside at distance 2.9 but not at 3. An inactive
// field contains nothing.
bool ElectricFieldSystem::isInside(const ElectricFieldCpt& field, const Vector2& centre, const Entity* entity, float margin) {
    if (!field.active || !entity) return false;
    float extra = 0.0f;
    if (entity->getComponent<GulperCpt>() || entity->getComponent<GhostCpt>()) {
        if (const Skinned3DObjectCpt* model = entity->getComponent<Skinned3DObjectCpt>()) extra = 0.5f * model->scale[0];
    }
    return (getEntityPosition(entity) - centre).length() < extra + field.radius + margin;
}

void ElectricFieldSystem::destroyPowerEntities(ElectricFieldCpt& field) {
    destroyActor(field.getEntity());
    if (field.planeModel) destroyActor(field.planeModel->getEntity());
    field.planeModel = nullptr;
    PowerServices::get().onPowerSound(PowerSound::ElectricFieldLoopStop);
}

// Tests a bare point: unlike the entity test it adds no body radius, so a caller passes one as a
// margin if it needs it.
bool ElectricFieldSystem::isInAnyField(const Vector2& position, float marginA, float marginB) const {
    if (!m_filter) return false;
    for (Entity* e : m_filter->getEntities()) {
        const ElectricFieldCpt* field = e->getComponent<ElectricFieldCpt>();
        if (field && field->active && (position - getEntityPosition(e)).length() < field->radius + marginA + marginB) return true;
    }
    return false;
}

bool ElectricFieldSystem::isEntityInAnyField(const Entity* entity, float margin) const {
    if (!m_filter) return false;
    for (Entity* e : m_filter->getEntities()) {
        const ElectricFieldCpt* field = e->getComponent<ElectricFieldCpt>();
        if (field && isInside(*field, getEntityPosition(e), entity, margin)) return true;
    }
    return false;
}

// With several fields at once, the getters below speak for the first in the filter alone.
const ElectricFieldCpt* ElectricFieldSystem::firstField() const {
    if (!m_filter || m_filter->getEntities().empty()) return nullptr;
    return m_filter->getEntities().front()->getComponent<ElectricFieldCpt>();
}

float ElectricFieldSystem::getFieldRadius() const {
    const ElectricFieldCpt* field = firstField();
    return field ? field->radius : 0.0f;
}

// The shown phase can differ from the holder's: during a suspension it is 0 while the holder is
// already in phase 1.
int32_t ElectricFieldSystem::getPhase() const {
    const ElectricFieldCpt* field = firstField();
    return field ? field->shownPhase : 0;
}

float ElectricFieldSystem::getPhaseProgress() const {
    const ElectricFieldCpt* field = firstField();
    return field ? field->shownProgress : 0.0f;
}
