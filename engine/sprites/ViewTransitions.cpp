/*
 * Switches from one game element to another, by cross-fading or by sliding both. Each transition
 * holds a current and a next element, which it starts and stops but does not delete, and a phase:
 * 0 while the change runs, 1 while an effect plays at its end, 2 once settled. Setters supply the
 * elements, execute advances the change and paint draws from the resulting alpha or offset.
 * Nothing advances while the transition is inactive; start makes it active.
 */
#include "engine/sprites/ViewTransitions.h"

#include "engine/graphics/GameElementWrapper.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/core/log/Log.h"
#include "engine/graphics/Graphic.h"

#include <algorithm>
#include <utility>

namespace Kesto {

namespace {

// The fade of a slide divides by its distance: a distance below 1 unit is taken as 1.
int32_t positiveDistance(int32_t distance) {
    if (distance >= 1) return distance;
    printText("TransitionSlider: a slide distance of %d is taken as 1\n", distance);
    return 1;
}

} // namespace

TransitionAlphaFader::~TransitionAlphaFader() = default;

void TransitionAlphaFader::setAfterEffect(GameElement* effect) { afterEffect.reset(effect); }

void TransitionAlphaFader::setCurrent(GameElement* element, bool startIt) {
    if (element == current) return;
    if (current) current->stop();
    current = element;
    if (startIt && current) current->start();
}

// The element starts at once because it is executed and painted during the fade, before it becomes
// current. Alpha is left as it is, so a fade begun partway through another continues from the
// value reached.
void TransitionAlphaFader::setNext(GameElement* element) {
    if (element == next) return;
    if (next) next->stop();
    if (element) {
        if (listener) listener->start();
        next = element;
        fadingBack = false;
        phase = 0;
        element->start();
    } else {
        next = nullptr;
        fadingBack = false;
        phase = 0;
    }
}

void TransitionAlphaFader::start() {
    setActive(true);
    setVisible(true);
}

bool TransitionAlphaFader::isFinished() { return !next && alpha == 1.0f; }

// The next element was started by setNext, so it takes over without a second start. Alpha returns
// to 1 because paint draws current with it, and the new current would stay invisible at 0.
void TransitionAlphaFader::finish() {
    alpha = 1.0f;
    if (current) current->stop();
    current = next;
    next = nullptr;
    phase = 2;
}

int32_t TransitionAlphaFader::execute(int64_t dt) {
    if (!isActive()) return -1;
    auto* wrapper = dynamic_cast<GameElementWrapper*>(afterEffect.get());
    if (phase == 2) {
        if (runElements && current) current->execute(dt);
    } else if (phase == 0) {
        if (runElements) {
            if (current) current->execute(dt);
            if (next) next->execute(dt);
        }
        bool complete = false;
        // Without a next element the fade runs back: alpha climbs to 1 and stays there, which is
        // what isFinished waits for.
        if (!next || fadingBack) {
            fadingBack = true;
            if (alpha != 1.0f) alpha = std::min(1.0f, alpha + speed * static_cast<float>(dt));
        } else {
            // With speed 0.002 and a frame of 16 ms the step is -0.032, so a full fade takes about
            // 500 ms. A negative speed makes alpha rise, and the fade then completes at 1.
            const float step = -speed * static_cast<float>(dt);
            if (step != 0.0f) {
                alpha += step;
                if (step > 0.0f && alpha >= 1.0f) {
                    alpha = 1.0f;
                    complete = true;
                } else if (step < 0.0f && alpha <= 0.0f) {
                    alpha = 0.0f;
                    complete = true;
                }
            }
        }
        if (complete) {
            if (afterEffect) {
                afterEffect->start();
                phase = 1;
            } else {
                finish();
            }
        }
    } else if (phase == 1) {
        // The wrapper is pointed at current again on each frame, because paintWith leaves it on
        // the element painted last.
        if (wrapper) wrapper->setElementForwarded(current);
        if (afterEffect) afterEffect->execute(dt);
        if (runElements && next) next->execute(dt);
        if (!afterEffect || afterEffect->isFinished()) finish();
    }
    return -1;
}

// During the after effect one wrapper serves both elements, being handed each in turn just before
// it paints. The pushed state keeps this element's alpha from reaching the next one.
void TransitionAlphaFader::paintWith(Graphic* graphic, GameElement* element, float a) {
    graphic->pushState();
    graphic->setAlpha(a);
    auto* wrapper = dynamic_cast<GameElementWrapper*>(afterEffect.get());
    if (phase == 1 && wrapper) {
        wrapper->setElementForwarded(element);
        wrapper->paint(graphic);
    } else {
        element->paint(graphic);
    }
    graphic->popState();
}

void TransitionAlphaFader::paint(Graphic* graphic) {
    if (current) paintWith(graphic, current, alpha);
    if (next) paintWith(graphic, next, 1.0f - alpha);
}

// TransitionSlider

TransitionSlider::TransitionSlider(int32_t d, float alphaFloor) : shake(std::make_unique<DampedShakeFX>()), minAlpha(alphaFloor) {
    // A negative distance asks for the logical screen width. Without a device manager this gives
    // 0, which positiveDistance raises to 1.
    if (d < 0) {
        DeviceMgr* device = DeviceMgr::getSingleton();
        d = device ? device->getLogicalWidth() : 0;
    }
    defaultDistance = distance = positiveDistance(d);
    shake->count = 2;
    shake->duration = 150;
    shake->amplitude = 20;
}

void TransitionSlider::setCurrent(GameElement* element, bool startIt) {
    if (element == current) return;
    if (current && current != next) current->stop();
    current = element;
    if (startIt && element && !element->isPlaying()) element->start();
}

// A null element clears next without stopping the old one, and offset is kept, so a slide cut
// short can return from where it stands. A negative length picks the default distance for
// directions 1, 2, 4 and 8; another direction keeps the last distance.
void TransitionSlider::setNextWithDirection(GameElement* element, int32_t dir, int32_t length) {
    if (element == next) return;
    if (next && element) next->stop();
    if (element && listener) {
        listener->stop();
        listener->start();
    }
    next = element;
    direction = dir;
    returning = false;
    phase = 0;
    if (length >= 0) {
        distance = positiveDistance(length);
    } else if (dir == 1 || dir == 2 || dir == 4 || dir == 8) {
        distance = defaultDistance;
    }
    if (shake) shake->direction = dir;
    if (element) element->start();
}

void TransitionSlider::setNextElement(GameElement* element) {
    if (element == next) return;
    if (next && element) next->stop();
    next = element;
    if (element) element->start();
}

void TransitionSlider::start() {
    setActive(true);
    setVisible(true);
}

bool TransitionSlider::isFinished() { return !next && offset == 0; }

// The old next is saved before it is cleared, and setCurrent starts it only if it is not already
// playing. Resetting offset causes no jump: at offset 480 of 480 next is already painted at 0,
// where current is painted from now on.
void TransitionSlider::becomeNext() {
    GameElement* old = next;
    offset = 0;
    setNext(nullptr);
    setCurrent(old, true);
    phase = 2;
}

// With a shake, offset stays at the full distance until the shake has finished and execute calls
// becomeNext.
void TransitionSlider::arrive() {
    if (shake) {
        shake->start();
        phase = 1;
    } else {
        becomeNext();
    }
}

void TransitionSlider::slideStep(int64_t dt) {
    if (!next) returning = true;
    // Direction 0 has no slide, so the change arrives on its first step.
    if (direction == 0) {
        arrive();
        return;
    }
    const auto ms = static_cast<float>(dt);
    if (returning) {
        if (offset == 0) {
            setNext(nullptr);
            phase = 2;
            return;
        }
        float speed = 0.0f;
        if (direction == 1 || direction == 2) speed = speedX;
        if (direction == 4 || direction == 8) speed = speedY;
        const auto back = static_cast<int32_t>(speed * ms);
        // The clamp at 0 keeps the return from overshooting: offset -5 with a step of 8 gives 0,
        // not 3. The following step then sees 0 and settles.
        offset = offset > 0 ? std::max(0, offset - back) : std::min(0, offset + back);
        return;
    }
    const int32_t sx = direction == 1 ? 1 : direction == 2 ? -1
                                                           : 0;
    const int32_t sy = direction == 4 ? 1 : direction == 8 ? -1
                                                           : 0;
    // At most one of the two signs is non-zero, so a single axis moves. Speed 0.5 over 16 ms in
    // direction 2 gives a step of -8.
    for (auto [speed, sign] : {std::pair{speedX, sx}, std::pair{speedY, sy}}) {
        const auto step = static_cast<int32_t>(speed * ms * static_cast<float>(sign));
        if (step == 0) continue;
        offset += step;
        if ((step > 0 && offset >= distance) || (step < 0 && offset <= -distance)) {
            offset = step > 0 ? distance : -distance;
            arrive();
            return;
        }
    }
}

int32_t TransitionSlider::execute(int64_t dt) {
    if (!isActive()) return -1;
    if (phase == 2) {
        if (current) current->execute(dt);
    } else if (phase == 0) {
        if (runElements && current) current->execute(dt);
        slideStep(dt);
    } else if (phase == 1) {
        if (shake) {
            // Set before each execute because paint hands the same shake both elements in turn.
            // With runElements off it gets none.
            shake->setElementForwarded(runElements ? current : nullptr);
            shake->execute(dt);
        }
        if (!shake || shake->isFinished()) becomeNext();
    }
    if (runElements && next) next->execute(dt);
    return -1;
}

void TransitionSlider::display(Graphic* graphic, GameElement* element, float along) {
    graphic->pushState();
    if (direction == 1 || direction == 2) graphic->translate(along, 0.0f, 0.0f);
    if (direction == 4 || direction == 8) graphic->translate(0.0f, along, 0.0f);
    if (phase == 1 && shake) {
        shake->setElementForwarded(element);
        shake->paint(graphic);
    } else if (element) {
        element->paint(graphic);
    }
    graphic->popState();
}

void TransitionSlider::paint(Graphic* graphic) {
    graphic->pushState();
    const int32_t length = std::max(1, distance);
    // The fade follows the distance covered. With length 480, offset 120 gives 0.75, and offset
    // -120 gives 1.25, folded back to 0.75; current is then drawn at 0.75 and next at 0.25,
    // neither below minAlpha.
    const float p = static_cast<float>(length - offset) / static_cast<float>(length);
    const float q = p > 1.0f ? 2.0f - p : p;
    if (fadeEnabled) graphic->setAlpha(std::max(q, minAlpha));
    if (!current && phase != 1) printText("ARGH ! TransitionSlider::displayCurrent has a NULL current!\n");
    display(graphic, current, static_cast<float>(offset));
    if (fadeEnabled) graphic->setAlpha(std::max(1.0f - q, minAlpha));
    if (next) {
        // Next trails current by one distance on the side it enters from. With distance 480,
        // direction 1 at offset 120 puts it at -360, and direction 2 at offset -120 puts it at
        // 360.
        const bool fromBefore = direction == 1 || direction == 4;
        display(graphic, next, static_cast<float>(fromBefore ? offset - distance : offset + distance));
    }
    graphic->popState();
}

} // namespace Kesto
