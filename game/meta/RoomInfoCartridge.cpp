#include "game/meta/RoomInfoCartridge.h"

RoomInfoCartridge::RoomInfoCartridge(uint32_t layoutNameHash) { setDrawable(layoutNameHash); }

void RoomInfoCartridge::createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) {
    (void)drawable, (void)elementNameHash, (void)out;
}
