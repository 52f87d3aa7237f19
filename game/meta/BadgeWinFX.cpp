/*
 * Wraps an effect view and moves it, at each paint, to the position its target reports at that
 * moment.
 */
#include "game/meta/BadgeWinFX.h"

#include "engine/core/math/Matrix44.h"
#include "engine/graphics/Graphic.h"
#include "game/meta/MedalsLeagueMenuSlots.h"

using namespace Kesto;

BadgeWinFX::BadgeWinFX(GameElement* effect, const MedalsLeagueMenuSlots* target) : m_target(target) {
    setElement(effect, kForwardLoad | kOwnsElement);
}

void BadgeWinFX::paint(Graphic* graphic) {
    if (!graphic) return;
    graphic->pushMatrix();
    // Works on a copy: scale and rotation stay, and without a target the same matrix is loaded
    // back.
    Matrix44 transform = graphic->getMatrix();
    if (m_target) {
        const Vector3 at = m_target->getNextPositionOnScreen();
        transform.setTranslation(at.x, at.y, at.z);
    }
    graphic->loadMatrix(transform);
    GameElementWrapper::paint(graphic);
    graphic->popMatrix();
}
