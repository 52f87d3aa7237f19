#pragma once
// Outline primitives for gizmos of the editor and the debug views: thick lines, arrows, circles
// and rectangle outlines, drawn untextured in the Graphic's current colour.

#include "engine/core/math/Vector2.h"

namespace Kesto {
class Graphic;
}

namespace DrawingUtils {

constexpr int kCircleSegments = 50;
constexpr float kCircleStep = 0.1256f;

// A quad w wide centred on the segment from (x0, y0) to (x1, y1), as a two-triangle strip of the
// corners P0 + n w/2, P1 + n w/2, P0 - n w/2, P1 - n w/2 (n the segment's left normal). Both
// points equal: the four corners lie on the point.
void drawThickLine(Kesto::Graphic* graphic, float x0, float y0, float x1, float y1, float w);
// The thick line, then two head strokes from the tip, h long, at +45 and -45 degrees from the
// direction back to the start.
void drawArrow(Kesto::Graphic* graphic, float x0, float y0, float x1, float y1, float w, float h);
// 50 thick segments joining centre + r (cos a, sin a) for a = 0, 0.1256, ..., 6.28: the ring stops
// 0.0032 radians short of its start.
void drawCircle(Kesto::Graphic* graphic, const Kesto::Vector2& centre, float r, float w);
// The vertex layout of the thick line's strip: position, then a texture coordinate left at 0.
constexpr unsigned kLineVertexFormat = 3;
struct LineVertex {
    float x, y, z, u, v;
};
// The four corners drawThickLine draws, in strip order.
void thickLineCorners(float x0, float y0, float x1, float y1, float w, LineVertex out[4]);

// The rectangle (left, top, right, bottom) outlined by four filled bands w thick: the top and bottom
// bands span its width, the side bands the height between them, inside the right edge.
void drawRectOutline(Kesto::Graphic* graphic, float left, float top, float right, float bottom, float w);

} // namespace DrawingUtils
