/*
 * Answers the event code's questions from a plain session record when no subsystem has replaced
 * the calls. Slot changes go through a range check and stamp the time the slot was last heard
 * from, and a setup event can be filled from the same record.
 */
#include "game/rules/events/EventServices.h"

#include "engine/time/TimeMgr.h"
#include "game/rules/events/EventMgr.h"

#include <cstring>

EventServices& EventServices::getDefault() {
    static EventServices services;
    return services;
}

int64_t EventServices::getTimeMs() {
    Kesto::TimeMgr* time = Kesto::TimeMgr::getSingleton();
    return time ? time->getTimeMs() : m_state.timeMs;
}

void EventServices::fillCurrentSetup(GameSetupEvent& setup) {
    // The clock is read through the virtual call, so a replaced clock counts here too; the other
    // values come straight from the record. The event's header is left to the caller.
    setup.gameClock = static_cast<uint64_t>(getGameClock());
    setup.gameMode = m_state.gameMode;
    setup.playerCount = m_state.playerCount;
    setup.battle = m_state.battle;
    std::memcpy(setup.powerUps, m_state.powerUps, sizeof(setup.powerUps));
    std::memcpy(setup.powerDowns, m_state.powerDowns, sizeof(setup.powerDowns));
}

int32_t EventServices::getSlotStatus(int32_t slot) { return isPlayerSlot(slot) ? m_state.slots[slot].status : kSlotNone; }

void EventServices::setSlotStatus(int32_t slot, int32_t status) {
    if (!isPlayerSlot(slot)) return;
    m_state.slots[slot].status = status;
    m_state.slots[slot].lastHeard = getTimeMs();
}

void EventServices::touchSlot(int32_t slot) {
    // A background slot keeps both its status and its last-heard time; a lost or left one becomes
    // active again.
    if (!isPlayerSlot(slot) || m_state.slots[slot].status == kSlotBackground) return;
    setSlotStatus(slot, kSlotActive);
}

void EventServices::setSlotInfo(const PlayerConnection& connection) {
    const int32_t slot = connection.slot;
    if (!isPlayerSlot(slot)) return;
    EventSessionState::Slot& s = m_state.slots[slot];
    s.present = true;
    s.lastHeard = getTimeMs();
    std::memcpy(s.alias, connection.alias, sizeof(s.alias));
    // An alias that fills the whole array would have no terminator, so the last byte is forced to
    // zero.
    s.alias[sizeof(s.alias) - 1] = 0;
}

void EventServices::setSlotValue(int32_t slot, uint8_t value) {
    if (!isPlayerSlot(slot)) return;
    m_state.slots[slot].value = value;
    m_state.slots[slot].lastHeard = getTimeMs();
}

GameSetupEvent GameSetupEvent::fromCurrentSetup() {
    GameSetupEvent e;
    initEventHeader(&e);
    EventMgr* mgr = EventMgr::getInstance();
    EventServices& services = mgr ? mgr->services() : EventServices::getDefault();
    services.fillCurrentSetup(e);
    return e;
}
