/*
 * Keeps characters in step between the devices of a match. Each frame, execute first moves on the
 * statistics and predictions of the receivers that have a state, then, in an online game, posts
 * the state of active senders when it changed or the last one is too old. An arriving state goes
 * through applyStateEvent, which predicts where the character is now and either snaps it there or
 * leaves the error to the movement system, which reads the receivers through ReceiverSmoothing.
 * These steps share the receiver's predictedPosition, wishedDirection and snapped flag.
 * takeOverCharacters turns bots and unowned characters into senders on the host.
 */
#include "game/online/OnlineCharacterSystem.h"

#include "engine/core/log/Log.h"
#include "engine/core/profiler/Profiler.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterUtils.h"
#include "game/characters/PlayerServices.h"
#include "game/characters/ai/GhostAIComponents.h"
#include "game/characters/ghosts/GhostComponents.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/characters/movement/MovementServices.h"
#include "game/characters/movement/MovementSystem.h"
#include "game/online/OnlineMgr.h"
#include "game/world/EventDescriptor.h"
#include "game/world/PowerUpPelletCpt.h"
#include "game/world/ActorFactory.h"
#include "game/online/OnlineEngine.h"
#include "game/world/GameEventHooks.h"
#include "game/world/GameParams.h"
#include "game/world/GameTags.h"
#include "game/world/LifeCycleComponents.h"
#include "game/world/MatchServices.h"
#include "game/world/WorldComponents.h"

#include <algorithm>
#include <cmath>
#include <vector>

using Kesto::Entity;
using Kesto::Vector2;

namespace {

// Positions this close on one axis share a row or a column.
constexpr float kSameLine = 1e-3f;

// The code of the character's movement state; false without one.
bool stateCodeOf(const Entity* entity, uint8_t& code) {
    // The order decides when an entity carries more than one state component: move wins over bump,
    // bump over stop.
    if (entity->getComponent<MoveStateCpt>()) code = CharacterStateEvent::kMove;
    else if (entity->getComponent<BumpStateCpt>()) code = CharacterStateEvent::kBump;
    else if (entity->getComponent<StopStateCpt>()) code = CharacterStateEvent::kStop;
    else return false;
    return true;
}

std::vector<Entity*> entitiesOf(Kesto::EntityFilter* filter) {
    if (!filter) return {};
    const auto& entities = filter->getEntities();
    // A copy, so the loops over it stay valid if the work inside them changes which entities the
    // filter holds. It does not keep the entities alive.
    return std::vector<Entity*>(entities.begin(), entities.end());
}

float dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }

// Squared distance from p to the segment [a, b].
float squaredDistanceToSegment(const Vector2& a, const Vector2& b, const Vector2& p) {
    const Vector2 ab = b - a;
    const float length2 = dot(ab, ab);
    // A segment of no length would divide by zero; t = 0 then measures the distance to a. For a =
    // (0, 0), b = (2, 0) and p = (3, 1), t is 6 / 4, clamped to 1, and the result is 1 + 1 = 2.
    float t = length2 > 0.0f ? dot(p - a, ab) / length2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const Vector2 d = p - (a + ab * t);
    return dot(d, d);
}

// The following receiver of a character, or null (none, no state yet, or snapped).
const CharacterReceiverCpt* followingReceiver(const Entity* entity) {
    const CharacterReceiverCpt* receiver = entity->getComponent<CharacterReceiverCpt>();
    if (!receiver || receiver->mode == CharacterReceiverState::kModeWaiting || receiver->snapped) return nullptr;
    return receiver;
}

} // namespace

// The movement system's view of the receivers of the system's game (it keeps no state of its own).
class OnlineCharacterSystem::ReceiverSmoothing final : public MovementServices::Replication {
public:
    bool getReceivedState(const Entity* entity, MovementServices::ReceivedState& state) override {
        const CharacterReceiverCpt* receiver = followingReceiver(entity);
        // A snapped character already stands on its prediction, so it reports no received state
        // until applyStateEvent clears the flag with the next one.
        if (!receiver) return false;
        state.position = receiver->predictedPosition;
        state.motion = receiver->lastState.getFirstDirection();
        return true;
    }
    void snapIfOutsideSmoothing(Entity* entity) override { OnlineCharacterSystem::snapIfOutsideSmoothing(entity); }
};

OnlineCharacterSystem::OnlineCharacterSystem(Kesto::World* world)
    : GameSystem<OnlineCharacterSystem>(world, "OnlineCharacterSystem"), m_smoothing(std::make_unique<ReceiverSmoothing>()) {}

OnlineCharacterSystem::~OnlineCharacterSystem() = default;

bool OnlineCharacterSystem::userActivate() {
    m_receivers = getWorld()->getFilterMgr().createFilter("Character Receiver Filter", 0);
    m_receivers->addRequiredComponent(Kesto::Component<CharacterReceiverCpt>::GetTypeId());
    m_senders = getWorld()->getFilterMgr().createFilter("Character Sender Filter", 0);
    m_senders->addRequiredComponent(Kesto::Component<CharacterSenderCpt>::GetTypeId());
    // The game the world belongs to runs while its systems activate: the smoothing is its own.
    MovementServices::installReplication(m_smoothing.get());
    return true;
}

bool OnlineCharacterSystem::userDeactivate() {
    if (m_receivers) getWorld()->getFilterMgr().destroyFilter(m_receivers);
    if (m_senders) getWorld()->getFilterMgr().destroyFilter(m_senders);
    m_receivers = m_senders = nullptr;
    // Uninstalled only while it is still this system's own, so a replication installed by someone
    // else in the meantime stays in place.
    if (MovementServices::installedReplication() == m_smoothing.get()) MovementServices::installReplication(nullptr);
    return true;
}

bool OnlineCharacterSystem::buildState(const Entity* entity, int64_t gameTime, CharacterStateEvent& out) {
    uint8_t code = 0;
    // Without a movement state there is nothing to send, and out is left untouched. The components
    // read below are optional: a missing one leaves its fields as make() set them.
    if (!entity || !stateCodeOf(entity, code)) return false;
    out = CharacterStateEvent::make();
    out.setTimeStamp(gameTime);
    out.setGuid(getEntityGuid(entity));
    if (const TransformCpt* transform = entity->getComponent<TransformCpt>()) out.setPosition(transform->position);
    if (const DirectionCpt* direction = entity->getComponent<DirectionCpt>())
        out.setDirections(direction->motion, direction->wishedDirection);
    if (const MovementSystem* movement = entity->getWorld() ? entity->getWorld()->find<MovementSystem>() : nullptr)
        out.setSpeed(movement->computeSpeed(entity).speed);
    out.setStateCode(code);
    // The bump fields let the receiving side rebuild the bump in applyStateEvent.
    if (const BumpStateCpt* bump = entity->getComponent<BumpStateCpt>()) {
        out.setBumpValue(bump->speedFactor);
        out.setBumpVector(bump->origin);
        out.setBumpCounter(bump->bumperId);
    }
    return true;
}

void OnlineCharacterSystem::execute(int64_t gameTime) {
    KESTO_PROFILE_SCOPE("OnlineCharacterSystem execute");
    // Receivers first: one more frame of the statistics.
    for (Entity* entity : entitiesOf(m_receivers)) {
        CharacterReceiverCpt* r = entity->getComponent<CharacterReceiverCpt>();
        // A receiver that has had no state yet has nothing to count or predict.
        if (!r || r->mode == CharacterReceiverState::kModeWaiting) continue;
        // Closes the current entry with this frame's time; arrivals until the next execute are
        // counted in the entry opened below.
        r->stats[r->statIndex].frameTime = static_cast<uint64_t>(gameTime);
        r->statIndex = (r->statIndex + 1) % CharacterReceiverState::kStatFrames;
        // The index is back at 0 for the first time once each entry of the ring has been used, so
        // the time is noted only once.
        if (r->statIndex == 0 && !r->statsFull) {
            r->statsFull = true;
            r->statsFullTime = static_cast<uint64_t>(gameTime);
        }
        // The sum covers the ring: the entry that starts again leaves it.
        r->statSum -= r->stats[r->statIndex].events;
        r->stats[r->statIndex] = CharacterReceiverState::FrameStat();
        // The prediction keeps up with the time since the state was sent: a character snapped to
        // it would otherwise fall back to where the sender was then.
        if (!r->snapped) r->predictedPosition = predictPosition(entity, r->lastState, gameTime - r->lastState.timeStamp);
    }
    // Offline every character is simulated here and nobody listens.
    if (!MatchServices::get().isOnlineGame()) return;
    for (Entity* entity : entitiesOf(m_senders)) {
        CharacterSenderCpt* sender = entity->getComponent<CharacterSenderCpt>();
        if (!sender || !entity->hasTag(kTagActive) || entity->getComponent<DeadCpt>()) continue;
        uint8_t code = 0;
        if (!stateCodeOf(entity, code)) continue;
        const DirectionCpt* direction = entity->getComponent<DirectionCpt>();
        // Compared in its encoded form, as the last sent state holds it, so a change too small for
        // the encoding does not trigger a send.
        const uint8_t heading = direction ? CharacterStateEvent::encodeDirection(direction->motion) : 0;
        // A change of the wished direction, speed or position alone does not count; it travels
        // with the next state sent.
        const bool changed = heading != sender->lastSentState.firstDirection || code != sender->lastSentState.stateCode;
        // A lastSendTime of 0 means nothing was sent yet, so the first state goes out at once. An
        // unchanged one is repeated only when more than kResendMs have passed.
        if (!changed && sender->lastSendTime != 0 && gameTime - sender->lastSendTime <= kResendMs) continue;
        sender->lastSendTime = gameTime;
        CharacterStateEvent state;
        if (!buildState(entity, gameTime, state)) continue;
        // The base for the next frame's comparison, so it must be the state that is posted.
        sender->lastSentState = state;
        GameEventHooks::get().postEvent(BaseEvent<CharacterStateEvent>::getTypeId(), &state, CharacterStateEvent::kPostedSize);
    }
}

Vector2 OnlineCharacterSystem::predictPosition(const Entity* entity, const CharacterStateEvent& e, int64_t latency) const {
    Vector2 position = e.getPosition();
    // Only a moving character is carried forward. A bumped or stopped one, or a state stamped at
    // or after the current time, keeps the sent position.
    if (latency <= 0 || e.getStateCode() != CharacterStateEvent::kMove) return position;
    const int64_t cap = std::max<int64_t>(getBrovaGlobalParams().multiSmoothMaxLatencyPrediction, 0);
    // The cap limits how far a late state can carry the character: with a cap of 200, a latency of
    // 500 is stepped as 200. A negative setting counts as 0.
    const int64_t dt = std::min(cap, latency);
    const MovementSystem* movement = getWorld()->find<MovementSystem>();
    float speed = movement && entity ? movement->computeSpeed(entity).speed : 0.0f;
    // Written as a negation so that NaN also falls back to the speed the sender reported.
    if (!(speed > 0.0f)) speed = e.getSpeed();
    Vector2 motion = e.getFirstDirection();
    bool teleported = false, bumped = false;
    // Steps the local copies of position and motion; the resulting motion and both flags are
    // discarded, so a prediction changes nothing on the entity.
    MovementSystem::stepAlongDirection(true, e.getSecondDirection(), dt, position, motion, teleported, bumped, speed);
    return position;
}

bool OnlineCharacterSystem::snapIfOutsideSmoothing(Entity* entity) {
    CharacterReceiverCpt* receiver = entity ? entity->getComponent<CharacterReceiverCpt>() : nullptr;
    TransformCpt* transform = entity ? entity->getComponent<TransformCpt>() : nullptr;
    // One snap per received state: the flag stays set until applyStateEvent clears it.
    if (!receiver || !transform || receiver->mode == CharacterReceiverState::kModeWaiting || receiver->snapped) return false;
    const BrovaGlobalParams& params = getBrovaGlobalParams();
    const float min = params.multiSmoothTeleportThresholdMin;
    const float max = params.multiSmoothTeleportThresholdMax;
    const Vector2 prediction = receiver->predictedPosition;
    const Vector2 error = prediction - transform->position;
    const float d2 = dot(error, error);
    DirectionCpt* direction = entity->getComponent<DirectionCpt>();
    // Snaps when the error is too small to be worth smoothing, too large to smooth, or when the
    // last step passed the prediction. With min 0.1 and max 2, a step from x = 0 to x = 1 with the
    // prediction at 0.5 has an error of 0.5, within the limits, but the path runs through the
    // prediction, so it snaps.
    bool snap = d2 < min * min || d2 > max * max ||
                squaredDistanceToSegment(transform->previousPosition, transform->position, prediction) < min * min;
    // A character stopped against a wall cannot be pulled: it would stay there until the next snap.
    if (!snap && direction && direction->motion.x == 0.0f && direction->motion.y == 0.0f) snap = true;
    if (!snap && direction) {
        // Gone past the prediction: the error points back against the way it wants to go.
        const bool onLine = std::fabs(error.x) < kSameLine || std::fabs(error.y) < kSameLine;
        const bool sameWish = direction->wishedDirection == receiver->wishedDirection;
        // The test is skipped on a shared row or column with an unchanged wish. Otherwise an error
        // of (-1, 1) with the wish (1, 0) gives -1 and snaps.
        if (!(sameWish && onLine)) snap = dot(error, direction->wishedDirection) < 0.0f;
    }
    if (!snap) return false;
    if (direction) direction->wishedDirection = receiver->wishedDirection;
    transform->position = prediction;
    // Moved along with the position, so the jump does not look like a step travelled in the
    // segment test above.
    transform->previousPosition = prediction;
    receiver->snapped = true;
    return true;
}

void OnlineCharacterSystem::applyStateEvent(const CharacterStateEvent& e) {
    OnlineEngine* engine = OnlineEngine::getInstance();
    if (!engine) return;
    Entity* entity = engine->findEntityByOnlineId(e.guid);
    if (!entity) {
        Kesto::printText("ActorGUID - %lld CharacterStateEvent event reveiced, but this entity is null (guid = %d) \n",
                         static_cast<long long>(engine->getGameTime()), static_cast<int32_t>(e.guid));
        return;
    }
    CharacterReceiverCpt* receiver = entity->getComponent<CharacterReceiverCpt>();
    // A character without a receiver does not follow remote states, and a late state must not move
    // a dead one.
    if (!receiver || entity->getComponent<DeadCpt>()) return;
    // A NaN or infinite position would spread through predictedPosition into the transform.
    if (!std::isfinite(e.position.x) || !std::isfinite(e.position.y)) return;
    // A state older than the one held is dropped, so packets out of order cannot pull the
    // character back; an equal time stamp is accepted. A waiting receiver takes its first state
    // whatever its time.
    if (receiver->mode != CharacterReceiverState::kModeWaiting && e.timeStamp < receiver->lastState.timeStamp) return;
    const int64_t now = engine->getGameTime();
    receiver->receiveTime = now;
    receiver->mode = CharacterReceiverState::kModeFollowing;
    // Entry and sum grow together, because execute subtracts the entry from the sum when the ring
    // reaches it again.
    receiver->stats[receiver->statIndex].events += 1.0f;
    receiver->statSum += 1.0f;
    receiver->lastState = e;

    // Where the character is now on the device that simulates it.
    receiver->snapped = false;
    receiver->predictedPosition = predictPosition(entity, e, now - e.timeStamp);
    receiver->wishedDirection = e.getSecondDirection();
    DirectionCpt* direction = entity->getComponent<DirectionCpt>();
    // Set before the snap test, so its check for a standstill sees the sender's motion and not the
    // old local one.
    if (direction) direction->motion = e.getFirstDirection();
    snapIfOutsideSmoothing(entity);

    CharacterCpt* character = entity->getComponent<CharacterCpt>();
    if (!character) return;
    // Switching only on a difference keeps a repeated state from restarting the one the character
    // is in.
    if (e.stateCode == CharacterStateEvent::kMove && !entity->getComponent<MoveStateCpt>()) {
        CharacterCpt::switchToMoveState(*character);
    } else if (e.stateCode == CharacterStateEvent::kStop && !entity->getComponent<StopStateCpt>()) {
        CharacterCpt::switchToStopState(*character);
    } else if (e.stateCode == CharacterStateEvent::kBump && entity->getComponent<GulperCpt>()) {
        BumpStateCpt* bump = entity->getComponent<BumpStateCpt>();
        // A bump already running is kept and only its values are refreshed.
        if (!bump) bump = CharacterCpt::switchToBumpState(*character);
        if (bump) {
            bump->speedFactor = e.getBumpValue();
            bump->origin = e.getBumpVector();
            bump->bumperId = e.getBumpCounter();
        }
    }
}

void OnlineCharacterSystem::takeOverCharacters() {
    OnlineEngine* engine = OnlineEngine::getInstance();
    // Only the host takes characters over, so two devices do not both simulate the same one.
    if (!engine || !engine->getOnlineMgr().isHost()) return;
    PlayerServices& players = PlayerServices::get();
    std::vector<Entity*> all;
    // Collected first, because the loop below adds components and should not do so in the middle
    // of the entity walk.
    getWorld()->getEntityMgr().forEachEntity([&](Entity* e) { all.push_back(e); });
    for (Entity* e : all) {
        // Makes a repeated call harmless to characters that already send: they are not made
        // senders again.
        const bool sends = e->getComponent<CharacterSenderCpt>() != nullptr;
        if (e->getComponent<GulperCpt>()) {
            if (!isBotCharacter(e)) continue;
            // Refreshed even for a bot that already sends.
            players.refreshCollisionType(e);
            if (!sends) players.makeCharacterSender(e);
        } else if (const GhostCpt* ghost = e->getComponent<GhostCpt>()) {
            const int32_t slot = ghost->getPlayerSlot();
            // Ghosts of human players are left alone; a bot's ghost or one without a player slot
            // is taken.
            if (sends || !(isBotCharacter(e) || slot == -1)) continue;
            players.makeCharacterSender(e);
            GhostControllerCpt* controller = e->getComponent<GhostControllerCpt>();
            if (!controller) controller = e->addComponent<GhostControllerCpt>(nullptr, true);
            // The controller counts players from 1.
            if (controller) controller->playerIndex = slot < 0 ? -1 : slot + 1;
        } else if (e->getComponent<PowerUpPelletCpt>()) {
            if (!sends) players.makeCharacterSender(e);
        }
    }
}
