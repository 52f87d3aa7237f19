#include "game/meta/ColoredBGDrawable.h"

#include "engine/core/device/DeviceMgr.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/math/Matrix44.h"
#include "engine/graphics/Graphic.h"
#include "engine/sprites/Drawable.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "game/widgets/MyDrawableLabel.h"

using namespace Kesto;

ColoredBGDrawable::ColoredBGDrawable(uint32_t layoutNameHash) {
    m_label = nullptr;
    m_userValue = 0;
    setDrawable(layoutNameHash);
}

void ColoredBGDrawable::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    if (elementNameHash != djb2Hash("bg")) return;
    if (m_label) {
        out = new DrawableMultiComponent(m_label);
        return;
    }
    const uint32_t drawableHash =
        drawable && !drawable->getName().empty() ? HashedName(drawable->getName().c_str()).value : 0u;
    m_label = new MenuUtils::MyDrawableLabel(drawableHash);
    out = m_label;
}

void ColoredBGDrawable::screenRect(float& width, float& height) {
    width = height = 0.0f;
    if (DeviceMgr* device = DeviceMgr::getSingleton()) {
        width = static_cast<float>(device->getLogicalWidth());
        height = static_cast<float>(device->getLogicalHeight());
    }
}

void ColoredBGDrawable::paint(Graphic* graphic) {
    if (!graphic) return;
    graphic->pushState();
    graphic->loadMatrix(Matrix44());
    graphic->pushState();
    // The identity matrix is in logical units, not pixels: the logical screen is what covers every
    // pixel, whatever the device's resolution.
    float width = 0.0f, height = 0.0f;
    screenRect(width, height);
    graphic->fillRect(0.0f, 0.0f, width, height);
    graphic->popState();
    // The layout is laid out on the screen itself, from its top-left corner.
    DynamicDrawableView::paint(graphic);
    graphic->popState();
}
