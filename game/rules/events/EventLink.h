#pragma once
// What the event manager and the session's event handlers ask of the online session that carries
// events to and from the peers. The online manager is one; the event manager is given its link,
// or asks for the running game's, and so never needs the online layer itself.

#include "game/world/EventDescriptor.h"

#include <cstdint>

class EventMgr;
struct PlayerConnection;

class EventLink {
public:
    EventLink() = default;
    virtual ~EventLink();
    EventLink(const EventLink&) = delete;
    EventLink& operator=(const EventLink&) = delete;

    // The running game's link, else the process's one (the last online manager made, or the one
    // made the process's); null without any.
    static EventLink* running();
    // Makes another link the process's one (one process that stands for several devices).
    static void setProcessLink(EventLink* link) { s_process = link; }

    // The event manager that handles the events received here.
    virtual EventMgr* getEventMgr() const = 0;
    virtual void setEventMgr(EventMgr* mgr) = 0;
    // This device hosts the session.
    virtual bool isHost() const = 0;
    // A transport carries the session.
    virtual bool hasTransport() const = 0;
    // The sender slot is the session host's; true too while no transport or no host is known.
    virtual bool isSentByHost(int32_t senderSlot) const = 0;
    // The slot is this device's own on the transport (false without a transport).
    virtual bool isOwnSlot(int32_t slot) const = 0;
    // This device's player slot (-1 for none).
    virtual int16_t getLocalPlayerIndex() const = 0;
    // This device's online index, the sender slot of every event posted here.
    virtual uint16_t getLocalIndex() const = 0;
    // Sends the payload of the type to the peers as its routing asks.
    virtual void sendEvent(uint16_t typeId, const void* payload, uint32_t length) = 0;
    template <class T>
    void sendEvent(const T& payload) {
        sendEvent(BaseEvent<T>::getTypeId(), &payload, T::kPostedSize);
    }
    // A client leaves the session (its transport disconnects); a host stays.
    virtual void leaveAsClient() = 0;
    // The lobby's match starts.
    virtual void startMatch() = 0;
    // The players table: the connection's player is stored or updated; the ready state of one
    // player (nothing for an unknown one); every player's state back to 0.
    virtual void addOrUpdatePlayer(const PlayerConnection& connection) = 0;
    virtual void setPlayerState(uint16_t index, int16_t state) = 0;
    virtual void resetPlayerStates() = 0;

private:
    static EventLink* s_process;
};
