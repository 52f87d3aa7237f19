#pragma once
// The wifi reminder banner of the menu foreground: a drawable menu on its own layout, started to
// show and stopped to hide. Its reminder text comes with the party menus; until then the banner
// shows its layout as it is.

#include "engine/ui/DynamicDrawableMenu.h"

#include <cstdint>

class WifiInfoCartridge : public Kesto::DynamicDrawableMenu {
public:
    explicit WifiInfoCartridge(uint32_t layoutNameHash);
    ~WifiInfoCartridge() override = default;

    // No element of its own yet.
    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
};
