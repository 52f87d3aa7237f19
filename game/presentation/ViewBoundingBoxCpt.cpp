/*
 * Serialises the view box as a corner and a size, although the component stores it as two corners.
 */
#include "game/presentation/ViewBoundingBoxCpt.h"

#include "engine/reflection/JReflect.h"

using namespace Kesto;

void ViewBoundingBoxCpt::reflect(JReflect& visitor) {
    float start[2] = {box.minX, box.minY};
    float size[2] = {box.getWidth(), box.getHeight()};
    visitor.reflectFloat2(start, "boundingBoxStart");
    visitor.reflectFloat2(size, "size");
    // Only reading rebuilds the box; start (1, 2) with size (3, 4) ends at (4, 6).
    if (visitor.isReading()) box = AARectangle(start[0], start[1], start[0] + size[0], start[1] + size[1]);
}
