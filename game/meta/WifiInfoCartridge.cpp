#include "game/meta/WifiInfoCartridge.h"

WifiInfoCartridge::WifiInfoCartridge(uint32_t layoutNameHash) { setDrawable(layoutNameHash); }

void WifiInfoCartridge::createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) {
    (void)drawable, (void)elementNameHash, (void)out;
}
