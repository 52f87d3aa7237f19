/*
 * Moves a target by an offset that start computes and execute applies unchanged on each call,
 * without regard to the frame time. A new start draws a new offset.
 */
#include "engine/sprites/Translator.h"

#include <cmath>

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(Translator, "Kesto::Translator", &Transformer::classDesc())

void Translator::reflect(ReflectiveFunctor& f) {
    Transformer::reflect(f);
    reflectField(f, x, "x");
    reflectField(f, y, "y");
    reflectField(f, randomX, "randomX");
    reflectField(f, randomY, "randomY");
    reflectField(f, scrWRatio, "scrWRatio");
    reflectField(f, scrHRatio, "scrHRatio");
    reflectField(f, randomScrWRatio, "randomScrWRatio");
    reflectField(f, randomScrHRatio, "randomScrHRatio");
}

std::unique_ptr<GameElement> Translator::createExecuter(TransformerTarget* target) const {
    return std::make_unique<Executer>(target, this);
}

void Translator::Executer::start() {
    GameElement::start();
    const Translator& t = *m_transformer;
    // The screen size is read here and not again in execute, so a layout change shows only after
    // the next start.
    const Vector2 screen = getScreenSizeForTransformers();
    const float r1 = drawContinuous();
    const float r2 = drawContinuous();
    // With x 10, scrWRatio 0.5, a screen 480 wide, randomX 20, randomScrWRatio 0 and a draw of
    // 0.25, the offset is 10 + 240 + 5 = 255.
    const float offsetX = t.x + t.scrWRatio * screen.x + r1 * (t.randomX + t.randomScrWRatio * screen.x);
    const float offsetY = t.y + t.scrHRatio * screen.y + r2 * (t.randomY + t.randomScrHRatio * screen.y);
    m_offsetX = std::isfinite(offsetX) ? offsetX : 0.0f;
    m_offsetY = std::isfinite(offsetY) ? offsetY : 0.0f;
}

int32_t Translator::Executer::execute(int64_t) {
    m_target->translate(m_offsetX, m_offsetY, 0.0f);
    return -1;
}

} // namespace Kesto
