#pragma once
// The event-type table: one record per registered game-event type, indexed by its type id, and
// the type ids themselves, taken in order from one process-wide counter.

#include <cstdint>

class EventLink;
class EventMgr;

// Routing modes of an event type. 0 to 2 are applied on the posting device only; 4 and 5 are
// applied first by the host (an online non-host waits for the host's echo); 3 to 7 are sent to
// the peers, and only mode 3 never comes back to its poster.
enum EventRouting : uint32_t {
    kRoutingLocal = 2,
    kRoutingRelayOthers = 3,
    kRoutingHostApplied = 4,
    kRoutingReturnToSender = 6,
};

struct EventDescriptor {
    using CheckFn = bool (*)(EventMgr& mgr, const void* payload);
    using OnlineFn = void (*)(EventLink* online, const void* payload);
    using GameFn = void (*)(EventMgr* mgr, const void* payload);

    const char* name = nullptr;
    uint64_t payloadSize = 0;
    // Validity test of a received event: false drops it (not relayed, not handled).
    CheckFn checkEventIsValid = nullptr;
    // Handling of an event received from a peer.
    OnlineFn onlineManageReceivedEvent = nullptr;
    // Handling of an event dispatched from this device's queue.
    GameFn gameManageEvent = nullptr;
    uint8_t reliable = 1;
    uint32_t routing = 0;
    // Length that posting and direct sending use (the payload size but for two types).
    uint32_t postedSize = 0;

    // The shared type-id counter (ids already taken).
    static uint16_t& getCpt();
    // Takes the next id from the counter.
    static uint16_t takeTypeId();
    // Runs the registration once, before the first id is handed to any other type: the registration
    // of the game's event types, which knows their handlers, lies above the world's base and is set
    // here by the composition root before the first game.
    static void ensureRegistered();
    static void setRegistration(void (*registration)());

    static bool isHostApplied(uint32_t routing) { return routing == 4 || routing == 5; }
    static bool isSent(uint32_t routing) { return routing >= 3 && routing <= 7; }
};

// The process-wide table. Keeps 37 records inside itself and moves to the engine heap beyond.
class EventDescriptorTable {
public:
    static constexpr uint32_t kInlineRecords = 37;

    static EventDescriptorTable& get(); // process-wide by nature: every game has the same event kinds

    uint32_t count() const { return m_count; }
    // The record of a type id, or null when the id has no record.
    const EventDescriptor* find(uint32_t typeId) const { return typeId < m_count ? &m_records[typeId] : nullptr; }
    EventDescriptor& operator[](uint32_t typeId) { return m_records[typeId]; }
    // Grows to at least count records: the larger of twice the current count (1 when empty) and
    // count; new records are zero but reliable.
    void grow(uint32_t count);
    bool isInline() const { return m_records == m_inline; }

private:
    EventDescriptorTable();
    EventDescriptor m_inline[kInlineRecords];
    EventDescriptor* m_records = m_inline;
    uint32_t m_count = 0;
    uint32_t m_capacity = kInlineRecords;
};

// The static side of an event type T: its id and the three handlers that fill its table record.
template <class T>
struct BaseEvent {
    // Taken on the first call (the registration fixes the ids of the registered types) and kept
    // for the life of the process.
    static uint16_t getTypeId() {
        if (s_typeId < 0) {
            EventDescriptor::ensureRegistered();
            if (s_typeId < 0) s_typeId = EventDescriptor::takeTypeId();
        }
        return static_cast<uint16_t>(s_typeId);
    }
    static bool checkEventIsValid(EventMgr& mgr, const void* payload);
    static void onlineManageReceivedEvent(EventLink* online, const void* payload);
    static void gameManageEvent(EventMgr* mgr, const void* payload);

private:
    static inline int32_t s_typeId = -1;
};
