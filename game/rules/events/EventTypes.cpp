/*
 * Connects each event type to the table through which the rest of the code reaches it by number.
 * Registration takes the type's id, makes room for its record and stores its sizes, its delivery
 * settings and three function pointers. Those functions turn raw payload bytes back into a typed
 * event and pass it to the type's own check or handling, so the queues and the link need not know
 * the types.
 */
#include "game/rules/events/EventTypes.h"

#include "game/rules/events/EventLink.h"
#include "game/world/EventDescriptor.h"
#include "game/rules/events/EventHandlers.h"
#include "game/rules/events/EventMgr.h"

#include <cstring>

// The table's handler entries: each copies the payload out of its (8-byte aligned) entry and
// calls the type's test or handling.
template <class T>
bool BaseEvent<T>::checkEventIsValid(EventMgr& mgr, const void* payload) {
    // The copy reads sizeof(T) bytes whatever length was posted, so the payload must have that
    // many readable bytes behind it.
    T event;
    std::memcpy(static_cast<void*>(&event), payload, sizeof(T));
    return checkEvent(mgr, event);
}

template <class T>
void BaseEvent<T>::onlineManageReceivedEvent(EventLink* online, const void* payload) {
    // With a link, the event goes to that link's manager and not to the global one, which matters
    // when one process holds several managers. If there is no manager, the event is dropped.
    EventMgr* mgr = online ? online->getEventMgr() : EventMgr::getInstance();
    if (!mgr) return;
    T event;
    std::memcpy(static_cast<void*>(&event), payload, sizeof(T));
    handleEvent(*mgr, event);
}

template <class T>
void BaseEvent<T>::gameManageEvent(EventMgr* mgr, const void* payload) {
    // Unlike the receiving entry above, this one does not test the manager, so callers must pass a
    // real one; the dispatch passes itself.
    T event;
    std::memcpy(static_cast<void*>(&event), payload, sizeof(T));
    handleEvent(*mgr, event);
}

namespace {

enum class Registration { NotDone,
                          Running,
                          Done };
// Taking a type id can itself start the registration, and registering takes ids. The Running state
// makes such a nested call return at once instead of starting over.
Registration s_registration = Registration::NotDone;

template <class T>
void registerType(const char* name, uint8_t reliable, uint32_t routing) {
    const uint16_t id = BaseEvent<T>::getTypeId();
    EventDescriptorTable& table = EventDescriptorTable::get();
    // The record can be indexed only once the table reaches past the id: id 5 needs a count of at
    // least 6.
    if (table.count() < id + 1u) table.grow(id + 1u);
    EventDescriptor& record = table[id];
    record.name = name;
    record.payloadSize = T::kSize;
    record.postedSize = T::kPostedSize;
    // Taking these addresses also instantiates the three templates for T. Their bodies are in this
    // source file, so a type that is not registered here gets no such functions from it.
    record.checkEventIsValid = &BaseEvent<T>::checkEventIsValid;
    record.onlineManageReceivedEvent = &BaseEvent<T>::onlineManageReceivedEvent;
    record.gameManageEvent = &BaseEvent<T>::gameManageEvent;
    record.reliable = reliable;
    record.routing = routing;
}

} // namespace

void registerEventTypes() {
    if (s_registration != Registration::NotDone) return;
    s_registration = Registration::Running;
    // The order of these lines sets the ids, from 0 here to 38 for the last one. Packets carry the
    // id as a single byte, so moving, inserting or removing a line changes what the later numbers
    // mean to a peer. A new type at the end leaves the existing ids alone, and
    // kRegisteredEventTypes has to follow the count.
    registerType<RefuseConnection>("RefuseConnection", 1, 2);
    registerType<PlayerConnection>("PlayerConnection", 1, 2);
    registerType<PlayerDisconnection>("PlayerDisconnection", 1, 2);
    // Registered like the others, so it keeps id 3 and can be posted locally, but checkRecordShape
    // refuses it when it comes from a peer.
    registerType<CheatChangeSpeedEvent>("CheatChangeSpeedEvent", 1, 3);
    registerType<PlayerDeathEvent>("PlayerDeathEvent", 1, 4);
    registerType<CharacterStateEvent>("CharacterStateEvent", 0, 3);
    registerType<SynchroTime>("SynchroTime", 0, 3);
    registerType<Ping>("Ping", 0, 3);
    registerType<AliveEvent>("AliveEvent", 0, 3);
    registerType<ApplicationStatusEvent>("ApplicationStatusEvent", 1, 3);
    registerType<PauseEvent>("PauseEvent", 1, 3);
    registerType<ReadingRulesEvent>("ReadingRulesEvent", 1, 3);
    registerType<FPSEvent>("FPSEvent", 0, 6);
    registerType<PlayerReadyEvent>("PlayerReadyEvent", 1, 3);
    registerType<GameSetupEvent>("GameSetupEvent", 1, 3);
    registerType<ArenaMatchmakingOverEvent>("ArenaMatchmakingOverEvent", 1, 3);
    registerType<StartSessionEvent>("StartSessionEvent", 1, 3);
    registerType<GulperPushedEvent>("GulperPushedEvent", 1, 3);
    registerType<PickableEvent>("PickableEvent", 1, 3);
    registerType<NextGameParamsEvent>("NextGameParamsEvent", 1, 3);
    registerType<EndGameEvent>("EndGameEvent", 1, 3);
    registerType<SpawnGulpDotsEvent>("SpawnGulpDotsEvent", 1, 3);
    registerType<SpawnGlitchEvent>("SpawnGlitchEvent", 1, 3);
    registerType<RespawnGhostEvent>("RespawnGhostEvent", 1, 3);
    registerType<QuitGameEvent>("QuitGameEvent", 1, 3);
    registerType<GameSetupPopupEvent>("GameSetupPopupEvent", 1, 3);
    registerType<SpawnPowerPelletEvent<PowerUpPelletSystem>>("SpawnPowerPelletEvent<PowerUpPelletSystem>", 1, 3);
    registerType<SpawnPowerPelletEvent<PowerDownPelletSystem>>("SpawnPowerPelletEvent<PowerDownPelletSystem>", 1, 3);
    registerType<PowerPelletEatenEvent<PowerUpPelletSystem>>("PowerPelletEatenEvent<PowerUpPelletSystem>", 1, 4);
    registerType<PowerPelletEatenEvent<PowerDownPelletSystem>>("PowerPelletEatenEvent<PowerDownPelletSystem>", 1, 4);
    registerType<PowerPelletPanicEvent<PowerUpPelletSystem>>("PowerPelletPanicEvent<PowerUpPelletSystem>", 1, 3);
    // The eight end events follow the order of PowerSystemKind, taking ids 31 to 38.
    registerType<PowerEndEvent<EnergizedPowerupSystem>>("PowerEndEvent<EnergizedPowerupSystem>", 1, 4);
    registerType<PowerEndEvent<ElectricFieldSystem>>("PowerEndEvent<ElectricFieldSystem>", 1, 4);
    registerType<PowerEndEvent<LaserSystem>>("PowerEndEvent<LaserSystem>", 1, 4);
    registerType<PowerEndEvent<AirStrikeSystem>>("PowerEndEvent<AirStrikeSystem>", 1, 4);
    registerType<PowerEndEvent<OppositeControlsSystem>>("PowerEndEvent<OppositeControlsSystem>", 1, 4);
    registerType<PowerEndEvent<SlowDownSystem>>("PowerEndEvent<SlowDownSystem>", 1, 4);
    registerType<PowerEndEvent<BaitSystem>>("PowerEndEvent<BaitSystem>", 1, 4);
    registerType<PowerEndEvent<MuzzleSystem>>("PowerEndEvent<MuzzleSystem>", 1, 4);
    s_registration = Registration::Done;
}

const char* getEventTypeName(uint32_t typeId) {
    // This lookup does not start the registration, so before the table is filled it finds no
    // record and returns null. Callers must test for null before they print the name.
    const EventDescriptor* type = EventDescriptorTable::get().find(typeId);
    return type ? type->name : nullptr;
}
