#include "game/online/OnlineCharacterSystem.h"

#include "engine/core/log/Log.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/movement/MovementSystem.h"
#include "game/rules/events/EventDescriptor.h"
#include "game/world/GameEngine.h"
#include "game/world/GameEventHooks.h"
#include "game/world/LifeCycleComponents.h"
#include "game/world/MatchServices.h"
#include "game/world/WorldComponents.h"
#include "game/root/GameWorld.h"

#include <vector>

using Kesto::Entity;
using Kesto::Vector2;

namespace {

// The code of the character's movement state; false without one.
bool stateCodeOf(const Entity* entity, uint8_t& code) {
    if (entity->getComponent<MoveStateCpt>()) code = CharacterStateEvent::kMove;
    else if (entity->getComponent<BumpStateCpt>()) code = CharacterStateEvent::kBump;
    else if (entity->getComponent<StopStateCpt>()) code = CharacterStateEvent::kStop;
    else return false;
    return true;
}

std::vector<Entity*> entitiesOf(Kesto::EntityFilter* filter) {
    if (!filter) return {};
    const auto& entities = filter->getEntities();
    return std::vector<Entity*>(entities.begin(), entities.end());
}

} // namespace

bool OnlineCharacterSystem::userActivate() {
    m_receivers = getWorld()->getFilterMgr().createFilter("Character Receiver Filter", 0);
    m_receivers->addRequiredComponent(Kesto::Component<CharacterReceiverCpt>::GetTypeId());
    m_senders = getWorld()->getFilterMgr().createFilter("Character Sender Filter", 0);
    m_senders->addRequiredComponent(Kesto::Component<CharacterSenderCpt>::GetTypeId());
    return true;
}

bool OnlineCharacterSystem::userDeactivate() {
    if (m_receivers) getWorld()->getFilterMgr().destroyFilter(m_receivers);
    if (m_senders) getWorld()->getFilterMgr().destroyFilter(m_senders);
    m_receivers = m_senders = nullptr;
    return true;
}

bool OnlineCharacterSystem::buildState(const Entity* entity, int64_t gameTime, CharacterStateEvent& out) {
    uint8_t code = 0;
    if (!entity || !stateCodeOf(entity, code)) return false;
    out = CharacterStateEvent::make();
    out.setTimeStamp(gameTime);
    out.setGuid(getEntityGuid(entity));
    if (const TransformCpt* transform = entity->getComponent<TransformCpt>()) out.setPosition(transform->position);
    if (const DirectionCpt* direction = entity->getComponent<DirectionCpt>())
        out.setDirections(direction->motion, direction->wishedDirection);
    GameEngine* engine = GameEngine::getInstance();
    if (MovementSystem* movement = engine ? engine->getWorld().m_movementSystem : nullptr)
        out.setSpeed(movement->computeSpeed(entity).speed);
    out.setStateCode(code);
    if (const BumpStateCpt* bump = entity->getComponent<BumpStateCpt>()) {
        out.setBumpValue(bump->speedFactor);
        out.setBumpVector(bump->origin);
        out.setBumpCounter(bump->bumperId);
    }
    return true;
}

void OnlineCharacterSystem::execute(int64_t gameTime) {
    // Offline every character is simulated here and nobody listens.
    if (!MatchServices::get().isOnlineGame()) return;
    for (Entity* entity : entitiesOf(m_senders)) {
        CharacterSenderCpt* sender = entity->getComponent<CharacterSenderCpt>();
        if (!sender || !entity->hasTag(kTagActive) || entity->getComponent<DeadCpt>()) continue;
        uint8_t code = 0;
        if (!stateCodeOf(entity, code)) continue;
        const DirectionCpt* direction = entity->getComponent<DirectionCpt>();
        const uint8_t heading = direction ? CharacterStateEvent::encodeDirection(direction->motion) : 0;
        const bool changed = heading != sender->event.firstDirection || code != sender->event.stateCode;
        if (!changed && sender->lastSendTime != 0 && gameTime - sender->lastSendTime <= kResendMs) continue;
        sender->lastSendTime = gameTime;
        CharacterStateEvent state;
        if (!buildState(entity, gameTime, state)) continue;
        sender->event = state;
        GameEventHooks::get().postEvent(BaseEvent<CharacterStateEvent>::getTypeId(), &state, CharacterStateEvent::kPostedSize);
    }
}

void OnlineCharacterSystem::applyStateEvent(const CharacterStateEvent& e) {
    GameEngine* engine = GameEngine::getInstance();
    if (!engine) return;
    Entity* entity = engine->findEntityByOnlineId(e.guid);
    if (!entity) {
        Kesto::printText("ActorGUID - %lld CharacterStateEvent event reveiced, but this entity is null (guid = %d) \n",
                          static_cast<long long>(engine->getGameTime()), static_cast<int32_t>(e.guid));
        return;
    }
    CharacterReceiverCpt* receiver = entity->getComponent<CharacterReceiverCpt>();
    if (!receiver || entity->getComponent<DeadCpt>()) return;
    if (!receiver->waiting && e.timeStamp < receiver->event.timeStamp) return;
    receiver->waiting = false;
    receiver->event = e;
    receiver->lastReceivedTime = engine->getGameTime();

    if (CharacterCpt* character = entity->getComponent<CharacterCpt>()) {
        if (e.stateCode == CharacterStateEvent::kMove && !entity->getComponent<MoveStateCpt>())
            CharacterCpt::switchToMoveState(*character);
        else if (e.stateCode == CharacterStateEvent::kStop && !entity->getComponent<StopStateCpt>())
            CharacterCpt::switchToStopState(*character);
        else if (e.stateCode == CharacterStateEvent::kBump && entity->getComponent<GulperCpt>()) {
            BumpStateCpt* bump = entity->getComponent<BumpStateCpt>();
            if (!bump) bump = CharacterCpt::switchToBumpState(*character);
            if (bump) {
                bump->speedFactor = e.getBumpValue();
                bump->origin = e.getBumpVector();
                bump->bumperId = e.getBumpCounter();
            }
        }
    }
    if (DirectionCpt* direction = entity->getComponent<DirectionCpt>()) {
        direction->motion = e.getFirstDirection();
        direction->wishedDirection = e.getSecondDirection();
    }
    // The character stands on the state's position: the device that simulates it decides where it is.
    if (TransformCpt* transform = entity->getComponent<TransformCpt>()) {
        transform->position = e.position;
        transform->previousPosition = e.position;
    }
}
