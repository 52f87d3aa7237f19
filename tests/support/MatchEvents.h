#pragma once
// The game's own event manager over a GameTestWorld: the frame's dispatch hands the events to the
// match's event services, as in the running game, and every post is counted by type. Header-only.

#include "game/rules/MatchEventServices.h"
#include "game/world/EventDescriptor.h"
#include "game/rules/events/EventMgr.h"
#include "game/rules/events/EventTypes.h"
#include "tests/support/GameTestWorld.h"
#include "game/online/OnlineMgr.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace KestoTest {

class MatchEvents : public EventMgr {
public:
    explicit MatchEvents(GameTestWorld& game) : EventMgr(&game.engine->getOnlineMgr()) {
        registerEventTypes();
        setServices(&MatchEventServices::get());
        GameEventHooks::install(this);
    }

    using EventMgr::postEvent;
    void postEvent(uint16_t typeId, const void* payload, uint32_t length) override {
        Posted p{typeId, std::vector<uint8_t>(static_cast<const uint8_t*>(payload), static_cast<const uint8_t*>(payload) + length)};
        posts.push_back(std::move(p));
        EventMgr::postEvent(typeId, payload, length);
    }

    // Posts of the type so far.
    template <class T>
    size_t count() const {
        const uint16_t id = BaseEvent<T>::getTypeId();
        return static_cast<size_t>(std::count_if(posts.begin(), posts.end(), [id](const Posted& p) { return p.type == id; }));
    }
    // The payloads of the posts of the type, in order.
    template <class T>
    std::vector<T> payloads() const {
        std::vector<T> out;
        for (const Posted& p : posts) {
            if (p.type != BaseEvent<T>::getTypeId() || p.payload.size() < sizeof(T)) continue;
            T value;
            std::memcpy(static_cast<void*>(&value), p.payload.data(), sizeof(T));
            out.push_back(value);
        }
        return out;
    }

    struct Posted {
        uint16_t type = 0;
        std::vector<uint8_t> payload;
    };
    std::vector<Posted> posts;
};

} // namespace KestoTest
