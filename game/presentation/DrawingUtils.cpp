/*
 * Builds outline shapes from two basic calls: lines, arrows and circles all go through
 * drawThickLine, which draws one quad per segment, while rectangle outlines use filled rectangles.
 * The corner computation is kept apart from the drawing, so it needs no Graphic.
 */
#include "game/presentation/DrawingUtils.h"

#include "engine/graphics/Graphic.h"

#include <cmath>

namespace DrawingUtils {

void thickLineCorners(float x0, float y0, float x1, float y1, float w, LineVertex out[4]) {
    float dx = x1 - x0;
    float dy = y1 - y0;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A zero-length line keeps the direction (0, 0): its corners collapse onto the point.
    if (length > 0.0f) {
        dx /= length;
        dy /= length;
    }
    // (-dy, dx) is the unit direction turned a quarter, scaled to half the width. From (0, 0) to
    // (10, 0) with w = 2 the offset is (0, 1), giving the corners (0, 1), (10, 1), (0, -1) and
    // (10, -1).
    const float nx = -dy * w * 0.5f;
    const float ny = dx * w * 0.5f;
    out[0] = {x0 + nx, y0 + ny, 0.0f, 0.0f, 0.0f};
    out[1] = {x1 + nx, y1 + ny, 0.0f, 0.0f, 0.0f};
    out[2] = {x0 - nx, y0 - ny, 0.0f, 0.0f, 0.0f};
    out[3] = {x1 - nx, y1 - ny, 0.0f, 0.0f, 0.0f};
}

void drawThickLine(Kesto::Graphic* graphic, float x0, float y0, float x1, float y1, float w) {
    LineVertex corners[4];
    thickLineCorners(x0, y0, x1, y1, w, corners);
    // The corners go to drawPrimitives as plain memory, so the format set here has to match
    // LineVertex. The 2 passed below counts triangles: four strip corners make two.
    Kesto::Graphic::setVertexFormat(kLineVertexFormat);
    Kesto::Graphic::setTexture(Kesto::kFragmentStage, 0, nullptr);
    graphic->drawPrimitives(Kesto::kTriangleStrip, 2, corners);
}

void drawArrow(Kesto::Graphic* graphic, float x0, float y0, float x1, float y1, float w, float h) {
    drawThickLine(graphic, x0, y0, x1, y1, w);
    float bx = x0 - x1;
    float by = y0 - y1;
    const float length = std::sqrt(bx * bx + by * by);
    // For equal end points b stays (0, 0), so both head strokes collapse onto the tip as the shaft
    // does.
    if (length > 0.0f) {
        bx /= length;
        by /= length;
    }
    // The sine and cosine of 45 degrees are equal, so one factor serves both rotations. An arrow
    // from (0, 0) to (10, 0) with h = 2 has b = (-1, 0), and its strokes end near (8.59, -1.41)
    // and (8.59, 1.41).
    const float c = std::sqrt(0.5f);
    // b turned by +45 and -45 degrees.
    const float px = c * (bx - by), py = c * (bx + by);
    const float mx = c * (bx + by), my = c * (by - bx);
    drawThickLine(graphic, x1, y1, x1 + h * px, y1 + h * py, w);
    drawThickLine(graphic, x1, y1, x1 + h * mx, y1 + h * my, w);
}

void drawCircle(Kesto::Graphic* graphic, const Kesto::Vector2& centre, float r, float w) {
    float previousX = centre.x + r;
    float previousY = centre.y;
    // Starts at 1 because the point for angle 0 is already held as the previous one; each segment
    // begins where the last ended.
    for (int i = 1; i <= kCircleSegments; ++i) {
        const float a = static_cast<float>(i) * kCircleStep;
        const float x = centre.x + r * std::cos(a);
        const float y = centre.y + r * std::sin(a);
        drawThickLine(graphic, previousX, previousY, x, y, w);
        previousX = x;
        previousY = y;
    }
}

void drawRectOutline(Kesto::Graphic* graphic, float left, float top, float right, float bottom, float w) {
    const float width = std::fabs(left - right);
    // The side bands start w below the top, so they lose that much height. With top 0, bottom 10
    // and w 1 they cover 1 to 10, and the bottom band starts at 10.
    const float sideHeight = std::fabs(top - bottom) - w;
    graphic->drawRect(left, top, width, w, 0.0f);
    graphic->drawRect(left, bottom, width, w, 0.0f);
    graphic->drawRect(left, top + w, w, sideHeight, 0.0f);
    graphic->drawRect(right - w, top + w, w, sideHeight, 0.0f);
}

} // namespace DrawingUtils
