// Handling of the connection and session events: the players of a session, their liveness, the
// ping, the clock synchronisation, application status and frame-rate reports. Slot fields that
// name no player slot change nothing.

#include "engine/core/log/Log.h"
#include "game/rules/events/EventLink.h"
#include "game/rules/events/EventHandlers.h"

namespace {

// The local player's slot: the online manager's local player index (0 without one).
int32_t localSlot(EventMgr& mgr) {
    EventLink* online = mgr.getLink();
    return online ? online->getLocalPlayerIndex() : 0;
}

// A slot field as a peer sent it: false, with a warning, when it names no player slot.
bool isKnownSlot(int32_t slot, const char* event) {
    if (isPlayerSlot(slot)) return true;
    Kesto::printText("[game] warning: %s: slot %d is not a player slot; ignored\n", event, slot);
    return false;
}

void markLeft(EventMgr& mgr, int32_t slot, int64_t deathTime) {
    EventServices& services = mgr.services();
    services.setSlotStatus(slot, kSlotLeft);
    services.onPlayerLeft(slot, deathTime);
}

void touchSender(EventMgr& mgr, int32_t slot, const char* event) {
    // 0xFFFF (-1 in a signed field) is the sender "none".
    if (slot == 0xFFFF || slot == -1 || !isKnownSlot(slot, event)) return;
    mgr.services().touchSlot(slot);
    if (slot == localSlot(mgr)) mgr.services().resetAliveTimer();
}

} // namespace

void handleEvent(EventMgr& mgr, const RefuseConnection&) {
    if (EventLink* online = mgr.getLink()) online->leaveAsClient();
}

void handleEvent(EventMgr& mgr, const PlayerConnection& e) {
    const int32_t slot = e.slot;
    if (!isKnownSlot(slot, "player connection")) return;
    EventServices& services = mgr.services();
    services.setSlotInfo(e);
    EventLink* online = mgr.getLink();
    if (!online || online->isOwnSlot(slot)) return;
    online->addOrUpdatePlayer(e);
    const int32_t kind = services.getGameKind();
    if (kind == 1 || kind == 3) services.onSetupMenuPlayerConnection(kind, slot, e.alias);
    if (online->isHost()) {
        // The newcomer receives the setup.
        mgr.postEvent(GameSetupEvent::fromCurrentSetup());
        if (kind == 1) mgr.postEvent(GameSetupPopupEvent::make(services.getGameClock(), services.getSetupPopupState()));
    }
}

void handleEvent(EventMgr& mgr, const PlayerDisconnection& e) {
    const int32_t slot = e.slot;
    if (!isKnownSlot(slot, "player disconnection") || slot == localSlot(mgr)) return;
    if (mgr.services().getSlotStatus(slot) == kSlotLeft) return;
    markLeft(mgr, slot, e.deathTime);
}

bool checkEvent(EventMgr&, const QuitGameEvent& e) {
    // The receive step has matched the sender slot with the peer the record came from.
    if (static_cast<int32_t>(e.slot) == e.senderSlot) return true;
    Kesto::logMessage("[events] warning: quit of slot %d from slot %d refused: a player quits only itself\n", e.slot, e.senderSlot);
    return false;
}

void handleEvent(EventMgr& mgr, const QuitGameEvent& e) {
    const int32_t slot = e.slot;
    if (!isKnownSlot(slot, "quit game") || slot == localSlot(mgr)) return;
    markLeft(mgr, slot, e.deathTime);
}

void handleEvent(EventMgr& mgr, const AliveEvent& e) { touchSender(mgr, e.slot, "alive"); }

void handleEvent(EventMgr& mgr, const Ping& e) {
    EventServices& services = mgr.services();
    if (e.senderSlot != localSlot(mgr)) {
        if (EventLink* online = mgr.getLink()) online->sendEvent(e);
        return;
    }
    // The ping has come back.
    const int64_t now = services.getTimeMs();
    services.storePing(static_cast<uint32_t>(static_cast<uint64_t>(now) - static_cast<uint64_t>(e.time)), now);
}

bool checkEvent(EventMgr& mgr, const SynchroTime& e) { return mgr.acceptHostDecision(e.senderSlot, "time synchronisation"); }

void handleEvent(EventMgr& mgr, const SynchroTime& e) {
    touchSender(mgr, e.senderSlot, "time synchronisation");
    if (e.senderSlot == localSlot(mgr)) return;
    EventServices& services = mgr.services();
    const int64_t host = e.hostClock;
    const int64_t local = services.getGameClock();
    if (local < host) {
        // A lagging clock is pulled forward at once; one that runs ahead is never set back.
        services.restartFrameTiming();
        services.setGameClock(host);
    } else if (static_cast<uint64_t>(local) - static_cast<uint64_t>(host) >= 1001u) {
        services.setGameClockReference(host);
    }
}

bool checkEvent(EventMgr&, const ApplicationStatusEvent& e) {
    if (e.status == 0 || e.status == 1) return true;
    Kesto::logMessage("[events] warning: application status %u from slot %d refused\n", e.status, e.senderSlot);
    return false;
}

void handleEvent(EventMgr& mgr, const ApplicationStatusEvent& e) {
    if (!isKnownSlot(e.slot, "application status")) return;
    mgr.services().setSlotStatus(e.slot, e.status != 0 ? kSlotActive : kSlotBackground);
}

void handleEvent(EventMgr&, const FPSEvent&) {}

void handleEvent(EventMgr& mgr, const CheatChangeSpeedEvent& e) { mgr.services().setTimeScale(e.timeScale); }

void handleEvent(EventMgr&, const StartSessionEvent&) {}
