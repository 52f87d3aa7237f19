#pragma once
// Events attached to image animations. The base reads no key and makes no executer; an event kind
// that acts on an animation view makes an executer bound to that view, which the view hands its
// time record on every pass of an update.

#include "engine/reflection/Reflective.h"

#include <cstdint>

namespace Kesto {

class AnimationView;

// One pass of an animation update: the animation time before and after it, and the time an
// executer carries over (a positive value makes the view run that much further and pass again).
struct AnimationTimes {
    int64_t previousTime = 0;
    int64_t time = 0;
    int64_t carried = 0;
};

class DrawableEventExecuter {
public:
    virtual ~DrawableEventExecuter() = default;
    virtual void execute(AnimationTimes& times) = 0;
};

class DrawableEvent : public VirtualReflective {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    ~DrawableEvent() override = default;
    void reflect(ReflectiveFunctor& functor) override { (void)functor; }

    virtual bool isEnabled() const { return false; }
    // The executer of this event for the view (owned by the view), or none.
    virtual DrawableEventExecuter* createExecuter(AnimationView* view) {
        (void)view;
        return nullptr;
    }
};

} // namespace Kesto
