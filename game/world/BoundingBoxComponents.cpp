/*
 * Derives the local box from the definition's numbers, both after reading the fields and on load.
 */
#include "game/world/BoundingBoxComponents.h"

#include "engine/reflection/Reflective.h"

using namespace Kesto;

void BoundingBoxCptGD::reflect(ReflectiveFunctor& functor) {
    reflectField(functor, start, "boundingBoxStart");
    reflectField(functor, width, "boundingBoxWidth");
    reflectField(functor, height, "boundingBoxHeight");
    if (functor.isReading()) computeLocalBox();
}

void BoundingBoxCptGD::onLoaded(Dependency* library, const uint32_t* gdHash) {
    (void)library;
    (void)gdHash;
    computeLocalBox();
}

void BoundingBoxCptGD::computeLocalBox() {
    // Missing numbers count as 0. A start of (-0.5, -1) with width 1 and height 2 spans (-0.5, -1)
    // to (0.5, 1).
    const float x = !start.empty() ? start[0] : 0.0f;
    const float y = start.size() > 1 ? start[1] : 0.0f;
    localBox = AARectangle(Vector2(x, y), Vector2(x + width, y + height));
}
