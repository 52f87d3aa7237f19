/*
 * Wraps a single button named "dot" in its own small layout and keeps that layout out of focus
 * navigation.
 */
#include "game/meta/GhostsHelpMenuDotDrawable.h"

#include "engine/ui/DrawableMultiComponent.h"
#include "game/menus/MenuElementFactories.h"
#include "game/widgets/MyButton.h"

using namespace Kesto;

using Dot = GhostsHelpMenuDotDrawable;

Dot::GhostsHelpMenuDotDrawable(ButtonListener* owner, uint32_t layoutHash) : MenuScreenDrawable(owner) {
    buildLayout(layoutHash);
    setNavigationActive(false);
}

// The first request makes the button and registers it; later ones wrap the same button, so
// getDot() stays unique.
void Dot::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    if (elementNameHash != MenuUtils::registeredHash("dot")) return;
    if (m_dot) {
        out = new DrawableMultiComponent(m_dot);
        return;
    }
    m_dot = MenuUtils::createButton(getOwner(), drawable, MenuUtils::kLightFont, nullptr);
    addButton(m_dot, true);
    out = m_dot;
}

void Dot::refreshNavigation() {
    setNavigationActive(false);
    clearFocus();
}
