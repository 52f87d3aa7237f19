/*
 * Paints a label with an optional highlight on top and guards the state calls against a missing
 * drawable.
 */
#include "game/widgets/MyTextLabel.h"

#include "engine/graphics/Graphic.h"

using namespace Kesto;

namespace MenuUtils {

void MyTextLabel::paint(Graphic* graphic) {
    TextLabel::paint(graphic);
    if (!m_highlight) return;
    const AARectangle box = getBoundingBox();
    // The saved state keeps the reduced alpha from reaching whatever is painted next.
    graphic->pushState();
    graphic->multiplyAlpha(0.25f);
    graphic->fillRect(box.minX, box.minY, box.maxX - box.minX, box.maxY - box.minY);
    graphic->popState();
}

void MyTextLabel::setState(int32_t index) {
    if (getDrawable()) setElementState(index);
}

int32_t MyTextLabel::getState() { return getDrawable() ? getElementState() : 0; }

} // namespace MenuUtils
