/*
 * Fills the named elements of a setup layout with player places and answers questions about them
 * as a group. The constructor registers the names and sets the layout; createElement then makes a
 * place for a matching element and appends it to m_slots. The prompt queries, the timers, stop and
 * the two lookups walk or index that list, so before the layout has asked for its elements they
 * find nothing.
 */
#include "game/meta/SetupMenuPlayerSlots.h"

#include "engine/core/hash/HashedName.h"
#include "game/meta/PlayerMenuSlot.h"
#include "game/widgets/MyButton.h"

using namespace Kesto;

namespace {

struct SlotName {
    uint32_t element;
    const char* elementName;
    uint32_t layout;
    const char* layoutName;
};
// The # operator turns the number into text: SLOT(2) gives "slot2" and "MENU_p2_bun", each beside
// its hash.
#define SLOT(n) \
    SlotName { djb2Hash("slot" #n), "slot" #n, djb2Hash("MENU_p" #n "_bun"), "MENU_p" #n "_bun" }
constexpr SlotName kSlots[] = {SLOT(1), SLOT(2), SLOT(3), SLOT(4)};
#undef SLOT

} // namespace

SetupMenuPlayerSlots::SetupMenuPlayerSlots(uint32_t layoutHash, ButtonListener* owner) : m_owner(owner) {
    for (const SlotName& slot : kSlots) {
        registerHashedName(slot.element, slot.elementName);
        registerHashedName(slot.layout, slot.layoutName);
    }
    setDrawable(layoutHash);
}

void SetupMenuPlayerSlots::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    (void)drawable;
    for (const SlotName& slot : kSlots) {
        if (elementNameHash != slot.element) continue;
        // The size is read before push_back, so the index equals the place's position in m_slots,
        // as getSlot needs: if the layout asks for "slot3" first, that place gets index 0.
        auto* place = new PlayerMenuSlot(slot.layout, static_cast<int32_t>(m_slots.size()), m_owner);
        m_slots.push_back(place);
        out = place;
        return;
    }
}

void SetupMenuPlayerSlots::stop() {
    DynamicDrawableView::stop();
    for (PlayerMenuSlot* slot : m_slots) slot->reset();
}

bool SetupMenuPlayerSlots::anyInState(int32_t state) {
    for (PlayerMenuSlot* slot : m_slots)
        if (slot->getLayoutState() == state) return true;
    return false;
}

bool SetupMenuPlayerSlots::anyShowsPadPrompt() { return anyInState(PlayerMenuSlot::kPadPrompt); }

bool SetupMenuPlayerSlots::anyShowsKeyboardPrompt() { return anyInState(PlayerMenuSlot::kKeyboardPrompt); }

bool SetupMenuPlayerSlots::anyShowsTouchPrompt() { return anyInState(PlayerMenuSlot::kTouchPrompt); }

void SetupMenuPlayerSlots::startEndTimers() {
    for (PlayerMenuSlot* slot : m_slots) slot->startEndTimer();
}

PlayerMenuSlot* SetupMenuPlayerSlots::getSlot(int32_t index) const {
    return index >= 0 && index < getSlotCount() ? m_slots[static_cast<size_t>(index)] : nullptr;
}

PlayerMenuSlot* SetupMenuPlayerSlots::findSlotOfJoinButton(const GameElement* button) const {
    // A null button must not match a place whose join button is null.
    if (!button) return nullptr;
    for (PlayerMenuSlot* slot : m_slots)
        if (static_cast<const GameElement*>(slot->getJoinButton()) == button) return slot;
    return nullptr;
}
