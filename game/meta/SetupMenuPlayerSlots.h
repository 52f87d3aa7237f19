#pragma once
// The row of the four player places of a setup screen. The layout's elements "slot1" to "slot4"
// become places, on the layouts "MENU_p1_bun" to "MENU_p4_bun" by element name; a place's index is
// the number of places made before it (the order of the layout, not the digit of its name). Every
// place reports its clicks to the row's owner.

#include "engine/ui/DynamicDrawableView.h"

#include <cstdint>
#include <vector>

namespace Kesto {
class ButtonListener;
}
class PlayerMenuSlot;

class SetupMenuPlayerSlots : public Kesto::DynamicDrawableView {
public:
    SetupMenuPlayerSlots(uint32_t layoutHash, Kesto::ButtonListener* owner);
    SetupMenuPlayerSlots(const SetupMenuPlayerSlots&) = delete;
    SetupMenuPlayerSlots& operator=(const SetupMenuPlayerSlots&) = delete;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    // The layout stopped, then every place reset.
    void stop() override;

    // Whether some place's layout shows the pad's (3), the keyboard's (4) or the touch (5) prompt.
    bool anyShowsPadPrompt();
    bool anyShowsKeyboardPrompt();
    bool anyShowsTouchPrompt();
    bool anyShowsPrompt() { return anyShowsPadPrompt() || anyShowsKeyboardPrompt() || anyShowsTouchPrompt(); }
    // Every place's end timer starts.
    void startEndTimers();

    int32_t getSlotCount() const { return static_cast<int32_t>(m_slots.size()); }
    // The place of that index, or null.
    PlayerMenuSlot* getSlot(int32_t index) const;
    // The place whose join button this is, or null.
    PlayerMenuSlot* findSlotOfJoinButton(const Kesto::GameElement* button) const;

private:
    bool anyInState(int32_t state);

    std::vector<PlayerMenuSlot*> m_slots; // owned by the layout
    Kesto::ButtonListener* m_owner;
};
