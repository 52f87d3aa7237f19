#pragma once
// The three save slots after the title. Each card shows its slot's last save (date and time in
// the slot's own language), the play time and the league badge, or a new game for an empty slot;
// a line below tells about the online account. Choosing a card sets m_chosenSlot (1 to 3), which
// the meta state reads, loads and remembers; every card is disabled until the next start.
//
// A slot chosen in an earlier run and not given up since (the record of "saveExtra.xml" names it)
// is taken again at start without showing anything. A record outside 1 to 3 (a hand-edited file)
// is logged and the cards are shown.
//
// The cards' texts are kept out of the global text reload: filling the cards switches the language
// slot by slot, and the language in use before is set again once all three are filled, so that only
// the chosen slot's own language changes it.

#include "game/menus/MainThreadLoad.h"
#include "game/menus/MenuScreenDrawable.h"
#include "game/meta/MetaMenu.h"

#include <array>
#include <cstdint>
#include <memory>

class SaveSlotCardDrawable;

class SaveSlotsMenuDrawable : public MenuScreenDrawable {
public:
    static constexpr int32_t kCardCount = 3;

    // Shows "MENU_SaveSlot_set"; the cards report to owner.
    explicit SaveSlotsMenuDrawable(Kesto::ButtonListener* owner);

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    // The information line set again, then every card enabled and the navigation refreshed.
    void start() override;
    void paint(Kesto::Graphic* graphic) override;
    Kesto::Button* getDefaultButton() override;

    // Fills the card of slot (1 to 3) from that slot's save files, written in the slot's saved
    // language or, without one, in language.
    void refreshCard(int32_t slot, int32_t language);

    // The card of slot 1 to 3, or null.
    SaveSlotCardDrawable* getCard(int32_t slot) const;
    // 1 to 3 for a card's button, else 0.
    int32_t slotOfButton(const Kesto::Button* button) const;
    MenuUtils::MyTextLabel* getInformation() const { return m_information; }
    // Takes the cards' and the label's text views out of the registry of the global reload.
    void leaveTextRegistry();

private:
    std::array<SaveSlotCardDrawable*, kCardCount> m_cards{}; // owned by the layout's view
    MenuUtils::MyTextLabel* m_information = nullptr;         // owned by the layout's view
};

class SaveSlotsMenu : public MetaMenu, public Kesto::ButtonListener {
public:
    SaveSlotsMenu();
    ~SaveSlotsMenu() override;

    // Done on the main thread; elsewhere noted for the next start.
    void load() override;
    void unload() override;
    void start() override;
    void stop() override;
    bool isStopped() override;
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override;
    // A click on a card chooses its slot.
    void buttonClickFinished(Kesto::Button* button) override;
    // The first choice since the start (slot 1 to 3) is kept and every card disabled; any later
    // one is ignored.
    void chooseSlot(int32_t slot);

    // With a device connected: the focus kept on a usable button, else card 1; without: none.
    void updateFocus(bool connected);

    SaveSlotsMenuDrawable* getDrawable() const { return m_drawable.get(); }
    // The cards are up (false when a slot was taken at start without them).
    bool isShowingCards() const { return m_showing; }

private:
    std::unique_ptr<SaveSlotsMenuDrawable> m_drawable;
    MainThreadLoad m_loadState;
    bool m_showing = false;
};
