/*
 * Tracks who is in each of the match's four slots and how recently they were heard from.
 * Connection records, state changes and messages pass through slotAt, which drops a bad index with
 * a warning, and then stamp the slot with the time manager's clock. The per-frame refresh compares
 * those stamps with the present and turns quiet slots silent, while the count and wait queries
 * read the resulting states. The record belongs to the current game services, so get() follows
 * whichever game is current.
 */
#include "game/rules/PlayerSlots.h"
#include "game/world/GameServices.h"

#include "engine/core/log/Log.h"
#include "engine/time/TimeMgr.h"
#include "game/world/EventPayloads.h"
#include "game/rules/RulesEngine.h"
#include "game/world/MatchServices.h"
#include "game/world/OnlineDevice.h"
#include "game/characters/PlayerServices.h"

#include <cstring>

using Kesto::printText;

namespace {

int32_t localPlayerIndex() { return matchLocalOnlineIndex(0); }

// A name field of a payload, up to its first zero or its end.
std::string boundedText(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

} // namespace

PlayerSlots& PlayerSlots::get() { return GameServices::current().record<PlayerSlots>(); }

int64_t PlayerSlots::now() {
    Kesto::TimeMgr* time = Kesto::TimeMgr::getSingleton();
    return time ? time->getTimeMs() : 0;
}

PlayerSlot* PlayerSlots::slotAt(int32_t slot, const char* caller) {
    if (isSlot(slot)) return &m_slots[static_cast<size_t>(slot)];
    printText("[game] warning: %s: slot %d is not a player slot; ignored\n", caller, slot);
    return nullptr;
}

void PlayerSlots::resetForOnline() {
    if (!MatchServices::get().isOnlineGame()) return;
    const int32_t local = localPlayerIndex();
    for (int32_t k = 0; k < kSlotCount; ++k) {
        PlayerSlot& s = m_slots[static_cast<size_t>(k)];
        s.connectionState = k == local ? PlayerSlot::kConnected : PlayerSlot::kAbsent;
        s.kind = PlayerSlot::kLocalHuman;
        s.expected = false;
        // A zero stamp can't time out a remote slot, because refresh skips absent slots, and it
        // stamps the local slot itself.
        s.timeStamp = 0;
    }
}

void PlayerSlots::resetRoundCounters() {
    levelIndex = 0;
    roundCounter = 1;
}

int32_t PlayerSlots::getRoundWinner() const {
    for (int32_t k = 0; k < kSlotCount; ++k) {
        if (m_slots[static_cast<size_t>(k)].roundWinner) return k;
    }
    return -1;
}

int32_t PlayerSlots::countActivePlayers() const {
    int32_t count = 0;
    for (const PlayerSlot& s : m_slots) {
        // The test adds 0 or 1, so silent and background players still count. With no bots, the
        // states connected, silent, left and absent give 2 here, but 3 in countPlayers offline,
        // which leaves out only absent slots.
        count += s.kind != PlayerSlot::kBot && s.connectionState != PlayerSlot::kAbsent && s.connectionState != PlayerSlot::kLeft;
    }
    return count;
}

int32_t PlayerSlots::countPlayers() const {
    if (MatchServices::get().isOnlineGame()) return kSlotCount;
    int32_t count = 0;
    for (const PlayerSlot& s : m_slots) count += s.connectionState != PlayerSlot::kAbsent;
    return count;
}

int32_t PlayerSlots::findWaitingSlot() const {
    for (int32_t k = 0; k < kSlotCount; ++k) {
        const PlayerSlot& s = m_slots[static_cast<size_t>(k)];
        const bool missing = s.expected && s.connectionState != PlayerSlot::kConnected &&
                             s.connectionState != PlayerSlot::kLeft && s.kind != PlayerSlot::kBot;
        // Reading the rules holds the match whatever the slot's kind or connection state. The pads
        // are asked only when no slot is waiting.
        if (missing || s.readingRules) return k;
    }
    return PlayerServices::get().findPlayerWithDisconnectedPad();
}

void PlayerSlots::setSlotInfo(const PlayerConnection& connection) {
    PlayerSlot* s = slotAt(static_cast<int16_t>(connection.slot), "player connection");
    if (!s) return;
    s->connectionState = PlayerSlot::kConnected;
    s->timeStamp = now();
    for (size_t i = 0; i < s->costume.elements.size(); ++i) {
        // The name may fill its whole field without a closing zero, so the copy is bounded by the
        // field's size.
        s->costume.elements[i].name = boundedText(connection.costume[i].name, sizeof(connection.costume[i].name));
    }
    // The ranking travels as its two 32-bit halves, material first; it is checked like any ranking
    // from outside.
    s->ranking = LeagueRanking::fromPlayerValue(connection.playerValue, "a peer's player record");
}

void PlayerSlots::setSlotState(int32_t slot, int32_t state) {
    PlayerSlot* s = slotAt(slot, "player state");
    if (!s) return;
    s->connectionState = state;
    s->timeStamp = now();
}

void PlayerSlots::setSlotValue(int32_t slot, bool reading) {
    PlayerSlot* s = slotAt(slot, "reading rules");
    if (!s) return;
    s->readingRules = reading;
    s->timeStamp = now();
}

void PlayerSlots::touchSlot(uint16_t slot) {
    // Without this test 0xFFFF would become -1 in the cast below, and slotAt would print a warning
    // for each such message.
    if (slot == kNoSlot) return;
    PlayerSlot* s = slotAt(static_cast<int16_t>(slot), "player message");
    // A background slot keeps both its state and its old stamp, so a message alone can't bring it
    // back; a silent one becomes connected again.
    if (!s || s->connectionState == PlayerSlot::kBackground) return;
    s->connectionState = PlayerSlot::kConnected;
    s->timeStamp = now();
}

void PlayerSlots::refresh() {
    if (!hasMatchOnlineManager() || !PlayerServices::get().isOnlineGameState()) {
        for (PlayerSlot& s : m_slots) s.connectionState = PlayerSlot::kAbsent;
        return;
    }
    const int64_t t = now();
    const int32_t local = localPlayerIndex();
    for (int32_t k = 0; k < kSlotCount; ++k) {
        PlayerSlot& s = m_slots[static_cast<size_t>(k)];
        // This comes before the local test, so even the local slot stays in the background until
        // another call changes its state.
        if (s.kind == PlayerSlot::kBot || s.connectionState == PlayerSlot::kBackground) continue;
        if (k == local) {
            s.connectionState = PlayerSlot::kConnected;
            s.timeStamp = t;
        } else if (s.connectionState != PlayerSlot::kAbsent && s.connectionState != PlayerSlot::kLeft &&
                   t - s.timeStamp > kSilenceLimitMs) {
            // The limit itself is still allowed: a slot stamped at 10000 keeps its state at 13000
            // and turns silent at 13001.
            s.connectionState = PlayerSlot::kSilent;
        }
    }
}
