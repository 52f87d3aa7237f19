/*
 * Gives the movement components their behaviour: reflection, a debug editor, tuning values and the
 * switch back to the move state. The getters look up the component's definition at each call and
 * fall back to a default when it is absent or of another type. The definitions fill their fields
 * through named reflection.
 */
#include "game/characters/movement/MovementComponents.h"

#include "engine/ecs/Entity.h"
#include "engine/reflection/JReflect.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/movement/MovementServices.h"

#include <imgui.h>

#include <algorithm>
#include <vector>

using namespace Kesto;

void DirectionCpt::reflect(JReflect& visitor) {
    // The visitor works on a plain integer, so the enum goes through a local copy and is written
    // back only when reading. The value is stored without a range check.
    int32_t value = direction;
    visitor.reflect(&value, "direction");
    if (visitor.isReading()) direction = static_cast<Direction>(value);
}

int32_t DirectionCpt::drawDebug(uint32_t options) {
    (void)options;
    // ImGui widgets need a current context; without one the editor reports no change.
    if (!ImGui::GetCurrentContext()) return 0;
    static const char* const kNames[] = {"LEFT", "RIGHT", "UP", "DOWN", "NONE"};
    // An out-of-range value is shown as NONE, because the combo uses it as an index into five
    // names.
    int choice = isAxisDirection(direction) ? direction : NONE;
    if (!ImGui::Combo("Initial direction", &choice, kNames, 5)) return 0;
    const bool changed = choice != direction;
    direction = static_cast<Direction>(choice);
    return changed ? 1 : 0;
}

namespace {

const MoveStateCptGD* moveDefinition(const MoveStateCpt& cpt) { return dynamic_cast<const MoveStateCptGD*>(cpt.getGD()); }
const BumpStateCptGD* bumpDefinition(const BumpStateCpt& cpt) { return dynamic_cast<const BumpStateCptGD*>(cpt.getGD()); }

} // namespace

float MoveStateCpt::getSpeed(int32_t speedLevel) const {
    // One default-constructed definition is shared by all calls, so the fallback follows the
    // class's own initial values.
    static const MoveStateCptGD defaults;
    const MoveStateCptGD* gd = moveDefinition(*this);
    if (!gd) gd = &defaults;
    if (!gd->hasSpeedsByDifficulty) return gd->speed;
    // Levels outside the table take the nearest entry: -1 reads the first speed and 5 the third.
    return gd->speedsByDifficulty[std::clamp(speedLevel, 0, 2)];
}

int32_t MoveStateCpt::getWallEffect() const {
    const MoveStateCptGD* gd = moveDefinition(*this);
    return gd ? gd->wallEffect : 0;
}

bool MoveStateCpt::isSpeedAffectedByHurryUp() const {
    const MoveStateCptGD* gd = moveDefinition(*this);
    return gd ? gd->speedAffectedByHurryUp : true;
}

void MoveStateCptGD::reflect(ReflectiveFunctor& functor) {
    reflectField(functor, speed, "speed");
    reflectField(functor, wallEffect, "wallEffect");
    reflectField(functor, speedAffectedByHurryUp, "speedAffectedByHurryUp");
    // The list stands in for the fixed array and its flag. Writing without speeds per difficulty
    // passes an empty list, and reading an empty one leaves the current speeds and flag alone.
    std::vector<float> speeds;
    if (!functor.isReading() && hasSpeedsByDifficulty) speeds.assign(speedsByDifficulty, speedsByDifficulty + 3);
    reflectField(functor, speeds, "speedsByDifficulty");
    if (functor.isReading() && !speeds.empty()) setSpeedsByDifficulty(speeds.data(), speeds.size());
}

void MoveStateCptGD::setSpeedsByDifficulty(const float* values, size_t count) {
    // Values past the third are ignored. With fewer than three, those given are copied but the
    // flag is false, so getSpeed returns the single speed.
    const size_t kept = std::min<size_t>(count, 3);
    for (size_t i = 0; i < kept; ++i) speedsByDifficulty[i] = values[i];
    hasSpeedsByDifficulty = kept == 3;
}

void BumpStateCpt::reset() {
    speedFactor = 1.0f;
    elapsed = 0;
    bumperId = -1;
    // Only characters steered by a local player raise the event; the entity is tested first
    // because it may be null.
    if (m_entity && m_entity->getComponent<LocalPlayerControllerCpt>()) MovementServices::get().onLocalCharacterEvent();
}

float BumpStateCpt::getBumpSpeed() const {
    const BumpStateCptGD* gd = bumpDefinition(*this);
    // A temporary default definition supplies the fallback, so the number is kept in one place,
    // the class itself.
    return gd ? gd->bumpSpeed : BumpStateCptGD().bumpSpeed;
}

float BumpStateCpt::getBumpLength() const {
    const BumpStateCptGD* gd = bumpDefinition(*this);
    return gd ? gd->bumpLength : BumpStateCptGD().bumpLength;
}

int32_t BumpStateCpt::getBumpDuration() const {
    const BumpStateCptGD* gd = bumpDefinition(*this);
    return gd ? gd->bumpDuration : BumpStateCptGD().bumpDuration;
}

void BumpStateCptGD::reflect(ReflectiveFunctor& functor) {
    reflectField(functor, bumpDuration, "bumpDuration");
    reflectField(functor, bumpSpeed, "bumpSpeed");
    reflectField(functor, bumpLength, "bumpLength");
}

MoveStateCpt* CharacterCpt::switchToMoveState(CharacterCpt& character) {
    Entity* entity = character.getEntity();
    const uint32_t moveType = Component<MoveStateCpt>::GetTypeId();
    // A character already moving keeps its component as it is; it is not removed and added again.
    // The character must have an entity, as the pointer is used unchecked.
    if (character.stateTypeId == moveType) return entity->getComponent<MoveStateCpt>();
    // The old state has to go before stateTypeId is overwritten, since that field tells which
    // component to remove. The new one is then built from the entity's definition.
    entity->removeComponent(character.stateTypeId, true);
    character.stateTypeId = moveType;
    return static_cast<MoveStateCpt*>(entity->addComponentFromGD(moveType));
}
