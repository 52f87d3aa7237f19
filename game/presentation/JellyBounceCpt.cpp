/*
 * Loads jelly envelopes, starts them on cubes and turns their elapsed time into a height factor.
 * playJellyBounce finds or adds the cube's JellyBounceCpt, looks the name hash up in its
 * definition and lets startEffect append an ActiveJellyBounce. Such a bounce points into the
 * definition's fxs list, so that list must stay in place and unchanged while the bounce plays.
 * Nothing here advances elapsed; value and heightAtZeroRest only read it.
 */
#include "game/presentation/JellyBounceCpt.h"

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityGD.h"

using namespace Kesto;

KESTO_DEFINE_CLASS_DESC(JellyBounceDesc, "JellyBounceDesc", nullptr)

namespace {

// The initialiser runs for its side effect, registering the class description during static
// initialisation; the bool itself is not read.
[[maybe_unused]] const bool s_registered = [] {
    ClassesSet::staticDefault().registerClass(&JellyBounceDesc::classDesc());
    return true;
}();

// The piecewise curve of an envelope: start -> middle over the first phase, middle -> end over the
// second, end after both.
float evaluate(const ActiveJellyBounce& bounce, float start, float middle, float end) {
    const JellyBounceDesc& d = *bounce.desc;
    const int32_t t = bounce.elapsed;
    // A phase of length 0 fails its test, so neither division is by 0. With durations 100 and 200,
    // t = 50 gives the first curve at 0.5, t = 100 the second at 0, t = 200 the second at 0.5, and
    // t = 300 returns end.
    if (t < d.startDuration)
        return bounce.startInterpolator(start, middle, static_cast<float>(t) / static_cast<float>(d.startDuration));
    if (t < d.startDuration + d.endDuration)
        return bounce.endInterpolator(middle, end, static_cast<float>(t - d.startDuration) / static_cast<float>(d.endDuration));
    return end;
}

} // namespace

void JellyBounceDesc::reflect(ReflectiveFunctor& functor) {
    reflectField(functor, name, "name");
    // The hash is not a field of the data: it is rebuilt from the name just read, with 0 for an
    // empty name. It must follow the name field, or it would be made from the old name.
    if (functor.isReading()) nameHash = name.empty() ? 0u : HashedName(name.c_str()).value;
    reflectField(functor, startValue, "startValue");
    reflectField(functor, startEaseCurve, "startEaseCurve");
    reflectField(functor, startDuration, "startDuration");
    reflectField(functor, middleValue, "middleValue");
    reflectField(functor, minMiddleValue, "minMiddleValue");
    reflectField(functor, endEaseCurve, "endEaseCurve");
    reflectField(functor, endDuration, "endDuration");
    reflectField(functor, endValue, "endValue");
    reflectField(functor, isExclusive, "isExclusive");
    reflectField(functor, isMiddleValueRelativeToDefault, "isMiddleValueRelativeToDefault");
}

void JellyBounceDesc::setName(const char* text) {
    name = text ? text : "";
    nameHash = name.empty() ? 0u : HashedName(name.c_str()).value;
}

float JellyBounceDesc::middleFor(float restHeight) const {
    if (!isMiddleValueRelativeToDefault) return middleValue;
    // Both bounds are peak heights, divided by the rest height to become factors. For rest height
    // 1.6, minimum 1 and middle 4, low is 0.625, high 2.5 and the weight 0.5, giving 1.5625: a
    // peak of 2.5.
    const float low = minMiddleValue / restHeight;
    const float high = middleValue / restHeight;
    // The weight is not clamped, so above a rest height of 3.2 the peak goes on along the same
    // line past middleValue.
    return low + (high - low) * (restHeight / 3.2f);
}

float ActiveJellyBounce::value(float restHeight) const {
    return evaluate(*this, desc->startValue, desc->middleFor(restHeight), desc->endValue);
}

// The result is a height and not a factor, so it must not be multiplied by the rest height.
float ActiveJellyBounce::heightAtZeroRest() const { return evaluate(*this, 0.0f, desc->minMiddleValue, 0.0f); }

void JellyBounceCpt::startEffect(const JellyBounceDesc& desc) {
    ActiveJellyBounce bounce;
    bounce.startEase = desc.startEaseCurve;
    // Both interpolators are looked up once here, so evaluating the curve each frame needs no
    // lookup by curve number.
    bounce.startInterpolator = getEasingInterpolator(desc.startEaseCurve);
    bounce.endEase = desc.endEaseCurve;
    bounce.endInterpolator = getEasingInterpolator(desc.endEaseCurve);
    bounce.desc = &desc;
    active.push_back(bounce);
}

void JellyBounceCpt::startColourFade(const float* rest) {
    // rest must point to at least four floats; they are copied, so the array may go away after the
    // call. fadeTime is not restarted here.
    for (int i = 0; i < 4; ++i) restColour[i] = rest[i];
    fadeActive = true;
}

void JellyBounceCptGD::reflect(ReflectiveFunctor& functor) {
    reflectField(functor, colorFadeDuration, "colorFadeDuration");
    reflectVectorField(functor, fxs, "fxs");
    reflectField(functor, maxHeight, "maxHeight");
}

const JellyBounceDesc* JellyBounceCptGD::find(uint32_t nameHash) const {
    // When two envelopes share a hash, the earlier one wins. Unnamed envelopes have hash 0, so a
    // search for 0 finds the first of them.
    for (const JellyBounceDesc& desc : fxs)
        if (desc.nameHash == nameHash) return &desc;
    return nullptr;
}

JellyBounceCpt* playJellyBounce(Entity* entity, uint32_t nameHash) {
    if (!entity) return nullptr;
    auto* bounce = entity->getComponent<JellyBounceCpt>();
    if (!bounce) bounce = static_cast<JellyBounceCpt*>(entity->addComponentFromGD(JellyBounceCpt::GetTypeId()));
    if (!bounce) return nullptr;
    // An unlisted name starts nothing, but a component added just above stays on the entity.
    if (const auto* gd = dynamic_cast<const JellyBounceCptGD*>(bounce->getGD()))
        if (const JellyBounceDesc* desc = gd->find(nameHash)) bounce->startEffect(*desc);
    return bounce;
}
