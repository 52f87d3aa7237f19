#pragma once
// The wifi reminder banner of the menu foreground: one line reminding the players to share a
// network. Its layout is a bundle: a start shows child 0 (the banner coming in), a stop child 2 (the
// banner leaving); the banner keeps running either way and listens to the input manager from its
// first start until it is destroyed, once.

#include "engine/ui/DynamicDrawableMenu.h"

#include <cstdint>

namespace MenuUtils {
class MyTextLabel;
}

class WifiInfoCartridge : public Kesto::DynamicDrawableMenu {
public:
    explicit WifiInfoCartridge(uint32_t layoutNameHash);
    ~WifiInfoCartridge() override = default;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    // The layout started on child 0, the reminder's text set again.
    void start() override;
    // Child 2 shown; nothing else stops.
    void stop() override;

    MenuUtils::MyTextLabel* getDescription() const { return m_description; }

private:
    MenuUtils::MyTextLabel* m_description = nullptr; // owned by the layout's view
};
