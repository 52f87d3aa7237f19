/*
 * Turns a name hash into a drawable view held as the actor's background, and paints the actor
 * under a temporary tint.
 */
#include "engine/ui/DrawableLabel.h"

#include "engine/graphics/Graphic.h"
#include "engine/sprites/Drawable.h"
#include "engine/sprites/DrawableRepository.h"

namespace Kesto {

DrawableLabel::DrawableLabel(uint32_t drawableNameHash) { setDrawable(drawableNameHash); }

void DrawableLabel::setDrawable(uint32_t drawableNameHash) {
    const DrawableRepository* repository = DrawableRepository::getGlobal();
    // Without a global repository the index is -1, the same as for an unknown name.
    const int32_t index = repository ? repository->findIndex(drawableNameHash) : -1;
    GameElement* view = createViewOfDrawableIndex(index, nullptr);
    setBackgroundElement(view);
    // The view manager holds the view now.
    Resource::unuseNullSafe(view);
}

void DrawableLabel::setColor(float r, float g, float b, float a) {
    m_colour[0] = r;
    m_colour[1] = g;
    m_colour[2] = b;
    m_colour[3] = a;
}

void DrawableLabel::paint(Graphic* graphic) {
    // Leaving before pushState keeps the push and pop balanced. The tint multiplies the current
    // colour, so a parent's tint carries through.
    if (!isVisible()) return;
    graphic->pushState();
    graphic->multiplyAlpha(m_alpha);
    graphic->multiplyColor(m_colour[0], m_colour[1], m_colour[2]);
    Actor::paint(graphic);
    graphic->popState();
}

} // namespace Kesto
