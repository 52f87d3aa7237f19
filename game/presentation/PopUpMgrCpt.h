#pragma once
// Up to two short-lived icon views over an entity (icons that pop up and vanish when their
// animation ends). The component owns them; the popup system plays them, the second before the
// first, and deletes each when it has finished. A caller that shows an icon makes its view and
// puts it into a free slot, placed with the definition's "popupOffset" relative to the entity.

#include "engine/core/math/Vector2.h"
#include "game/world/GameComponent.h"

#include <cstdint>
#include <vector>

namespace Kesto {
class GameElement;
}

class PopUpMgrCpt : public Kesto::Component<PopUpMgrCpt> {
public:
    static constexpr int32_t kSlotCount = 2;

    PopUpMgrCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : Kesto::Component<PopUpMgrCpt>(entity, gd) {}
    ~PopUpMgrCpt() override { deleteAll(); }
    static const char* GetName() { return "PopUpMgrCpt"; }

    // Both slots emptied (their popups deleted).
    void reset() override { deleteAll(); }
    // Unloads and deletes both popups without letting them finish.
    void onDestroy() override { deleteAll(); }
    // A popup belongs to one component only: a copy keeps its own slots and never takes the
    // source's popups.
    void copyFrom(const Kesto::ComponentBase& source) override { (void)source; }
    void applyFrom(const Kesto::ComponentBase& source) override { (void)source; }

    // The popup of slot 0 (first) or 1 (second); null for an empty slot or another number.
    Kesto::GameElement* getPopUp(int32_t slot) const;
    // Puts an owned popup into the slot (what it held is deleted first); false, with the popup
    // deleted, for a slot number outside 0 and 1.
    bool setPopUp(int32_t slot, Kesto::GameElement* popup);
    // Unloads and deletes the slot's popup and empties the slot.
    void deletePopUp(int32_t slot);

    // One frame of the popups: the second one when there is one, else the first, executed with
    // ms; when it then reports finished it is deleted and its slot emptied.
    void play(int64_t ms);

    // Unloads a popup, then hands it back to its resource manager, or deletes it when it has none.
    static void deleteElement(Kesto::GameElement* popup);

private:
    void deleteAll();

    Kesto::GameElement* m_popUps[kSlotCount] = {nullptr, nullptr};
};

// "popupOffset": two floats (x, y), (0, 0) by default; extra values are ignored, missing ones keep
// their value.
class PopUpMgrCptGD : public Kesto::ComponentGD<PopUpMgrCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(Kesto::ReflectiveFunctor& functor) override;

    Kesto::Vector2 popupOffset;
};
