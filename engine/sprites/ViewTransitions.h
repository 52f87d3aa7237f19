#pragma once
// A view transition shows one game element (the current one) and, when asked to bring in another
// (the next one), animates the change and then makes the next element current. The elements
// belong to the caller; a transition owns only its own effects.

#include "engine/graphics/GameElement.h"
#include "engine/sprites/ElementEffects.h"

#include <memory>

namespace Kesto {

class GmElmtTransitionMaker : public GameElement {
public:
    // Makes element the current one; the previous current is stopped; start starts the new one.
    virtual void setCurrent(GameElement* element, bool start) = 0;
    virtual GameElement* getCurrent() = 0;
    // The element being brought in, or null.
    virtual GameElement* getNext() = 0;
    // Begins a transition to element; null cancels a pending one.
    virtual void setNext(GameElement* element) = 0;
};

// A cross-fade: the current element fades out while the next fades in, then an optional
// after-effect plays over each in turn before the next becomes current.
class TransitionAlphaFader : public GmElmtTransitionMaker {
public:
    // A full fade in 500 ms.
    static constexpr float kDefaultSpeed = 0.002f;

    TransitionAlphaFader() = default;
    ~TransitionAlphaFader() override;

    void setCurrent(GameElement* element, bool start) override;
    GameElement* getCurrent() override { return current; }
    GameElement* getNext() override { return next; }
    void setNext(GameElement* element) override;
    void setCurrentStarted(GameElement* element) { setCurrent(element, true); }
    // The effect played after the fade (owned; a GameElementWrapper to wrap the elements) and the
    // element started whenever a new next element is set (not owned).
    void setAfterEffect(GameElement* effect);
    void setListener(GameElement* element) { listener = element; }

    void start() override;
    bool isFinished() override;
    int32_t execute(int64_t dt) override;
    void paint(Graphic* graphic) override;

    bool runElements = true;
    float speed = kDefaultSpeed;
    float alpha = 1.0f;
    bool fadingBack = false;
    GameElement* current = nullptr;
    GameElement* next = nullptr;
    // 0 fading, 1 playing the after-effect, 2 idle.
    int32_t phase = 2;
    std::unique_ptr<GameElement> afterEffect;
    GameElement* listener = nullptr;

private:
    void finish();
    void paintWith(Graphic* graphic, GameElement* element, float a);
};

// A slide: the current element moves out along a direction (1 right, 2 left, 4 down (+y), 8 up
// (-y); 0 no slide) while the next comes in from the other side, cross-fading on the way; on
// arrival a shake jolts both along the slide, then the next element becomes current.
class TransitionSlider : public GmElmtTransitionMaker {
public:
    // A negative distance is the logical screen width (read once here). The fade divides by the
    // distance: one below 1 unit (a screen of no width, say) is taken as 1, with a message.
    TransitionSlider(int32_t distance, float minAlpha);
    static TransitionSlider* create(int32_t distance, float minAlpha) { return new TransitionSlider(distance, minAlpha); }

    void setCurrent(GameElement* element, bool start) override;
    GameElement* getCurrent() override { return current; }
    GameElement* getNext() override { return next; }
    void setNext(GameElement* element) override { setNextWithDirection(element, direction, -1); }
    // A negative distance takes the default one for directions 1, 2, 4 and 8; 0 is taken as 1.
    void setNextWithDirection(GameElement* element, int32_t direction, int32_t distance);
    // Replaces the next element without touching the slide.
    void setNextElement(GameElement* element);
    void setSlideSpeeds(float x, float y) {
        speedX = x;
        speedY = y;
    }
    void setListener(GameElement* element) { listener = element; }

    void start() override;
    bool isFinished() override;
    int32_t execute(int64_t dt) override;
    void paint(Graphic* graphic) override;

    float speedX = 2.0f, speedY = 2.0f;
    int32_t offset = 0;
    int32_t direction = 2;
    bool returning = false;
    int32_t distance = 0;
    GameElement* current = nullptr;
    GameElement* next = nullptr;
    // 0 sliding, 1 shaking, 2 idle.
    int32_t phase = 2;
    std::unique_ptr<DampedShakeFX> shake;
    GameElement* listener = nullptr;
    bool fadeEnabled = true;
    int32_t defaultDistance = 0;
    float minAlpha = 0.0f;
    bool runElements = true;

private:
    void slideStep(int64_t dt);
    void arrive();
    void becomeNext();
    void display(Graphic* graphic, GameElement* element, float along);
};

} // namespace Kesto
