/*
 * Turns the input of the players at this device into the wished direction of their characters.
 * Each update walks the filter's entities, asks the input mapper for a just-pressed direction
 * action and falls back to the touch system's swipe when the player's device uses touch. The
 * result passes through the power-down reader, which may cause it to be turned round, before it is
 * stored as a vector. The reader is one pointer shared by the whole program, so replacing it
 * affects every instance of the system.
 */
#include "game/characters/input/LocalPlayerControllerSystem.h"

#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/characters/CharacterLinks.h"
#include "game/characters/input/BrovaInputMapper.h"
#include "game/characters/input/TouchInputSystem.h"
#include "game/characters/movement/Direction.h"
#include "game/world/GameTags.h"
#include "game/world/WorldComponents.h"

using namespace Kesto;

namespace {

// The title-character component gives the power-down once it keeps its type and phase.
template <class G>
PowerDownStatus powerDownOf(const G& gulper) {
    // Decided at compile time: a component lacking either member yields the default status, whose
    // type -1 never matches kOppositeControls.
    if constexpr (requires { gulper.powerDownType; gulper.powerPhase; })
        return PowerDownStatus{static_cast<int32_t>(gulper.powerDownType), static_cast<int32_t>(gulper.powerPhase)};
    else return PowerDownStatus{};
}

LocalPlayerControllerSystem::PowerDownReader s_powerDownReader = &LocalPlayerControllerSystem::readPowerDown;

} // namespace

void LocalPlayerControllerCpt::reset() {
    const auto* gd = dynamic_cast<const LocalPlayerControllerCptGD*>(getGD());
    controllerNum = gd ? gd->controllerNum : 1;
}

void LocalPlayerControllerCptGD::reflect(ReflectiveFunctor& functor) { reflectField(functor, controllerNum, "controllerNum"); }

bool LocalPlayerControllerSystem::userActivate() {
    m_filter = getWorld()->getFilterMgr().createFilter("Local Player controller filter", 0);
    m_filter->addRequiredComponent(Component<TransformCpt>::GetTypeId());
    m_filter->addRequiredComponent(Component<LocalPlayerControllerCpt>::GetTypeId());
    m_filter->addRequiredTag(kTagActive);
    return true;
}

bool LocalPlayerControllerSystem::userDeactivate() {
    // Clearing the pointer makes update return early and keeps a second deactivation from
    // destroying the filter twice.
    if (m_filter) getWorld()->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

void LocalPlayerControllerSystem::update(int64_t ms) {
    (void)ms;
    if (!m_filter) return;
    for (Entity* entity : m_filter->getEntities()) {
        auto* controller = entity->getComponent<LocalPlayerControllerCpt>();
        auto* direction = entity->getComponent<DirectionCpt>();
        // A controlled entity that is no character has no direction to steer.
        if (controller && direction) updateEntity(*controller, *direction);
    }
}

Direction LocalPlayerControllerSystem::getInputDirection(int32_t controllerNum) {
    const BrovaInputMapper* mapper = BrovaInputMapper::getInstance();
    if (!mapper) return NONE;
    const BrovaInputMapper::DirectionActionRow row = mapper->getPlayerDirectionActions(controllerNum);
    for (Direction d : {DOWN, UP, LEFT, RIGHT}) {
        // The row is indexed by the direction's enum value, and a negative entry means no action
        // is bound. With UP and LEFT pressed in the same frame, UP is tested first and wins.
        const int32_t action = row[static_cast<size_t>(d)];
        if (action >= 0 && mapper->isActionJustPressed(action)) return d;
    }
    return NONE;
}

void LocalPlayerControllerSystem::updateEntity(LocalPlayerControllerCpt& controller, DirectionCpt& direction) {
    const int32_t player = controller.getControllerNum();
    Direction d = getInputDirection(player);
    if (d == NONE) {
        const BrovaInputMapper* mapper = BrovaInputMapper::getInstance();
        // The returns from here on leave the earlier wish in place instead of overwriting it with
        // NONE.
        if (!mapper || !BrovaInputMapper::usesTouch(mapper->getPlayerDevice(player))) return;
        TouchInputSystem* touch = touchInput();
        if (!touch) return;
        // The swipe is read relative to the current motion, not to the wish stored earlier.
        d = touch->getDirection(direction.motion);
        if (d == NONE) return;
    }
    // With type 0 in phase 1, a LEFT press is stored as (1, 0). The swipe takes the same path as
    // the press, so both are inverted alike.
    if (const Entity* entity = controller.getEntity()) d = applyPowerDown(d, s_powerDownReader(*entity));
    direction.wishedDirection = directionToVector(d);
}

Direction LocalPlayerControllerSystem::applyPowerDown(Direction direction, const PowerDownStatus& powerDown) {
    if (powerDown.type == kOppositeControls && powerDown.phase == kPhaseActive) return oppositeDirection(direction);
    return direction;
}

PowerDownStatus LocalPlayerControllerSystem::readPowerDown(const Entity& entity) {
    const GulperCpt* gulper = entity.getComponent<GulperCpt>();
    return gulper ? powerDownOf(*gulper) : PowerDownStatus{};
}

void LocalPlayerControllerSystem::setPowerDownReader(PowerDownReader reader) {
    // Null never reaches the pointer, which lets updateEntity call it without a check.
    s_powerDownReader = reader ? reader : &LocalPlayerControllerSystem::readPowerDown;
}

TouchInputSystem* LocalPlayerControllerSystem::touchInput() const {
    return characterLinksOf(getWorld()).touchInput;
}
