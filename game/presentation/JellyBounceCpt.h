#pragma once
// Jelly wobbles of the maze cubes. A cube template lists named height envelopes (JellyBounceDesc:
// a start factor eased up to a middle factor, then eased down to an end factor); playing one by
// name gives the cube a JellyBounceCpt that holds the envelopes under way, and the jelly bounce
// system multiplies them into the cube's height each frame and fades its colour back to rest.

#include "engine/reflection/Reflective.h"
#include "engine/sprites/Easing.h"
#include "game/world/GameComponent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kesto {
class Entity;
}

// One named envelope. Numbers and flags the data leaves out are 0 and false.
class JellyBounceDesc : public Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    void reflect(Kesto::ReflectiveFunctor& functor);
    // Sets the name and its hash.
    void setName(const char* text);

    // The middle factor on a cube of rest height H > 0: "middleValue", or, when it is relative to
    // the rest height, the factor whose peak height grows linearly from "minMiddleValue" at H = 0
    // to "middleValue" at H = 3.2.
    float middleFor(float restHeight) const;

    std::string name;
    uint32_t nameHash = 0;
    float startValue = 0.0f;
    int32_t startEaseCurve = 0;
    int32_t startDuration = 0;
    float middleValue = 0.0f;
    float minMiddleValue = 0.0f;
    int32_t endEaseCurve = 0;
    int32_t endDuration = 0;
    float endValue = 0.0f;
    bool isExclusive = false;
    bool isMiddleValueRelativeToDefault = false;
};

// An envelope under way on a cube; the description belongs to the cube's definition.
struct ActiveJellyBounce {
    int32_t elapsed = 0;
    int32_t startEase = 0;
    Kesto::EasingInterpolator startInterpolator = nullptr;
    int32_t endEase = 0;
    Kesto::EasingInterpolator endInterpolator = nullptr;
    const JellyBounceDesc* desc = nullptr;

    // The factor at the current elapsed time on a cube of rest height H > 0.
    float value(float restHeight) const;
    // The height of a relative envelope on a cube of rest height 0, where no factor exists: the
    // same curves from 0 up to "minMiddleValue" and back to 0.
    float heightAtZeroRest() const;
    int32_t totalDuration() const { return desc->startDuration + desc->endDuration; }
};

struct JellyBounceState {
    // Time since the component was reset (ms); drives the colour fade.
    int32_t fadeTime = 0;
    float restColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool fadeActive = false;
    // In start order.
    InlineArray<ActiveJellyBounce, 3> active;
    // Lower bound of the combined height factor.
    float minimumFactor = 0.05f;
};

class JellyBounceCpt : public GameComponent<JellyBounceCpt, JellyBounceState> {
public:
    JellyBounceCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : GameComponent(entity, gd) {}
    static const char* GetName() { return "JellyBounceCpt"; }

    void reset() override {
        active.clear();
        fadeTime = 0;
        fadeActive = false;
    }
    void onDestroy() override { active.clear(); }

    // Appends the envelope at elapsed 0; those already playing (of the same name too) go on.
    void startEffect(const JellyBounceDesc& desc);
    // The rest colour (r, g, b, a) the colour fades to, with the fade switched on.
    void startColourFade(const float* rest);
};

// The envelopes a cube template offers ("fxs", searched in order), the colour fade's length and
// the highest cube height written.
class JellyBounceCptGD : public Kesto::ComponentGD<JellyBounceCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(Kesto::ReflectiveFunctor& functor) override;
    // The first envelope of that name hash, or null.
    const JellyBounceDesc* find(uint32_t nameHash) const;

    int32_t colorFadeDuration = 0;
    std::vector<JellyBounceDesc> fxs;
    float maxHeight = 0.0f;
};

// Starts the envelope of that name hash on the entity: its JellyBounceCpt, added from its
// template's JellyBounceCptGD when it has none. Returns the component (also when the name is not
// listed); null when the entity has none and its template defines none.
JellyBounceCpt* playJellyBounce(Kesto::Entity* entity, uint32_t nameHash);
