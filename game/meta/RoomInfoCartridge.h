#pragma once
// The party room banner of the menu foreground: a drawable menu on its own layout, started to show
// and stopped to hide. The room code and the player's name come with the party menus; until then
// the banner shows its layout as it is.

#include "engine/ui/DynamicDrawableMenu.h"

#include <cstdint>

class RoomInfoCartridge : public Kesto::DynamicDrawableMenu {
public:
    explicit RoomInfoCartridge(uint32_t layoutNameHash);
    ~RoomInfoCartridge() override = default;

    // No element of its own yet.
    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
};
