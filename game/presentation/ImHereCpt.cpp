/*
 * Builds the marker's layout and the controller icon inside it. showLayout sets the drawable, and
 * createElement makes the icon for the first "icon" part, keeping it for getIcon and for later
 * parts to wrap.
 */
#include "game/presentation/ImHereCpt.h"

#include "engine/core/hash/HashedName.h"
#include "game/presentation/ControllerIcon.h"

using namespace Kesto;

void ImHereCpt::ImHereFactory::showLayout() {
    static const HashedName kLayout(kLayoutName);
    setDrawable(kLayout.value);
}

void ImHereCpt::ImHereFactory::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    (void)drawable;
    static const HashedName kIcon(kIconPart);
    // Leaving out untouched hands any other part to the default building.
    if (elementNameHash != kIcon.value) return;
    if (m_icon) {
        // Another place showing the same icon; the first part owns it.
        out = new GameElementWrapper(m_icon);
        return;
    }
    static const HashedName kAssembly(kIconAssembly);
    static const HashedName kAssemblyPart(kIconAssemblyPart);
    m_icon = new ControllerIcon(kAssembly.value, kAssemblyPart.value);
    out = m_icon;
}
