/*
 * Turns the passing of a moment on the target's clock into a single call of onEvent, which the
 * concrete executers use to change the target's state or to start or stop a sub-element. Timing is
 * worked out afresh each frame from the target's time and the frame length, so the only state kept
 * here is the first-frame mark.
 */
#include "engine/sprites/EventTransformer.h"

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(EventTransformer, "Kesto::EventTransformer", &Transformer::classDesc())
KESTO_DEFINE_CLASS_DESC(SpriteSetStateTransformer, "Kesto::SpriteSetStateTransformer", &EventTransformer::classDesc())
KESTO_DEFINE_CLASS_DESC(SpriteStartSubElementTransformer, "Kesto::SpriteStartSubElementTransformer",
                        &EventTransformer::classDesc())

void EventTransformer::reflect(ReflectiveFunctor& f) {
    Transformer::reflect(f);
    reflectField(f, start, "start");
    reflectField(f, period, "period");
}

void EventTransformer::Executer::start() { m_firstFrame = true; }

int32_t EventTransformer::Executer::execute(int64_t dt) {
    const int64_t s = m_transformer->start;
    const int64_t p = m_transformer->period;
    int64_t now = m_target->getTime();
    int64_t prev = now - dt;
    if (p >= 1) {
        // Folded into the first period after the event time.
        if (now - s > 0) now = (now - s) % p + s;
        if (prev - s > 0) prev = (prev - s) % p + s;
        // Folding can put the two times on opposite sides of a period boundary. With start 100,
        // period 500 and a frame from 590 to 610, now folds to 110 while prev stays 590; taking
        // off a period gives 90, and the event fires 10 ms late.
        if (prev > now) prev -= p;
    }
    // The interval excludes prev and includes now, so a time on a frame boundary belongs to one
    // frame only.
    const bool fires = (prev < s && s <= now) || (s == 0 && m_firstFrame);
    // Cleared even if nothing fired, which limits the exception for time 0 to the first frame
    // after start.
    m_firstFrame = false;
    if (fires) onEvent(now - s);
    return -1;
}

void SpriteSetStateTransformer::reflect(ReflectiveFunctor& f) {
    EventTransformer::reflect(f);
    reflectField(f, stateNum, "stateNum");
    reflectField(f, duration, "duration");
    reflectField(f, enable, "enable");
}

std::unique_ptr<GameElement> SpriteSetStateTransformer::createExecuter(TransformerTarget* target) const {
    return std::make_unique<Executer>(target, this);
}

void SpriteSetStateTransformer::Executer::onEvent(int64_t) {
    const auto& t = static_cast<const SpriteSetStateTransformer&>(*m_transformer);
    if (!t.enable) return;
    if (t.duration != 0) {
        m_target->setSpriteStateTimed(t.stateNum, t.duration, 0, 0);
    } else {
        m_target->setSpriteState(t.stateNum);
    }
}

void SpriteStartSubElementTransformer::reflect(ReflectiveFunctor& f) {
    EventTransformer::reflect(f);
    reflectField(f, elmtNum, "elmtNum");
    reflectField(f, stopMode, "stopMode");
    reflectField(f, enable, "enable");
}

std::unique_ptr<GameElement> SpriteStartSubElementTransformer::createExecuter(TransformerTarget* target) const {
    return std::make_unique<Executer>(target, this);
}

void SpriteStartSubElementTransformer::Executer::onEvent(int64_t) {
    const auto& t = static_cast<const SpriteStartSubElementTransformer&>(*m_transformer);
    if (!t.enable) return;
    GameElement* element = m_target->getSubElement(t.elmtNum);
    // A sub-element number the target cannot resolve is ignored.
    if (!element) return;
    if (t.stopMode) {
        element->stop();
    } else {
        element->start();
    }
}

} // namespace Kesto
