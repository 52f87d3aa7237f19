/*
 * Holds the entity's two popup pointers: setPopUp fills a slot, play advances one popup per call
 * and empties its slot once that popup is finished, and every removal ends in deleteElement. Slot
 * numbers are checked on entry, so a wrong one never reaches the array.
 */
#include "game/presentation/PopUpMgrCpt.h"

#include "engine/graphics/GameElement.h"
#include "engine/reflection/Reflective.h"

#include <utility>

using namespace Kesto;

GameElement* PopUpMgrCpt::getPopUp(int32_t slot) const {
    return slot >= 0 && slot < kSlotCount ? m_popUps[slot] : nullptr;
}

bool PopUpMgrCpt::setPopUp(int32_t slot, GameElement* popup) {
    if (slot < 0 || slot >= kSlotCount) {
        deleteElement(popup);
        return false;
    }
    // Without this test, setting the popup that the slot already holds would delete it and then
    // store the dead pointer.
    if (m_popUps[slot] == popup) return true;
    deletePopUp(slot);
    m_popUps[slot] = popup;
    return true;
}

void PopUpMgrCpt::deletePopUp(int32_t slot) {
    if (slot < 0 || slot >= kSlotCount) return;
    // The slot is emptied before the popup goes, so that nothing reaches it half deleted.
    deleteElement(std::exchange(m_popUps[slot], nullptr));
}

void PopUpMgrCpt::play(int64_t ms) {
    // Slot 0 stands still while slot 1 is filled and goes on from there once slot 1 is empty.
    const int32_t slot = m_popUps[1] ? 1 : 0;
    GameElement* popup = m_popUps[slot];
    if (!popup) return;
    popup->execute(ms);
    if (popup->isFinished()) deletePopUp(slot);
}

void PopUpMgrCpt::deleteElement(GameElement* popup) {
    if (!popup) return;
    popup->unload();
    if (popup->getOwner()) {
        Resource::release(popup);
        return;
    }
    delete popup;
}

void PopUpMgrCpt::deleteAll() {
    for (int32_t slot = 0; slot < kSlotCount; ++slot) deletePopUp(slot);
}

void PopUpMgrCptGD::reflect(ReflectiveFunctor& functor) {
    // The list starts with the current values; reading the single value 5 sets x to 5 and leaves y
    // alone.
    std::vector<float> values{popupOffset.x, popupOffset.y};
    reflectField(functor, values, "popupOffset");
    if (!functor.isReading()) return;
    if (values.size() > 0) popupOffset.x = values[0];
    if (values.size() > 1) popupOffset.y = values[1];
}
