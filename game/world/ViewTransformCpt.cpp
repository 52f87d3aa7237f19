/*
 * Turns an entity's view settings into changes of a Graphic's matrix and colour. The tilt and
 * billboard values stay in the definition and are read through definition() at each draw, while
 * scale, colour and z live on the component. initComponent copies z once, so a later change of the
 * definition's z leaves existing components alone. apply builds on the matrix already in the
 * graphic, and its steps do not commute, so their order is part of the result.
 */
#include "game/world/ViewTransformCpt.h"

#include "engine/core/math/Matrix44.h"
#include "engine/graphics/Graphic.h"
#include "engine/reflection/JReflect.h"

#include <cmath>

using namespace Kesto;

void ViewTransformCpt::reflect(JReflect& visitor) {
    visitor.reflect(&scale, "scale");
    const bool white = color[0] == 1.0f && color[1] == 1.0f && color[2] == 1.0f && color[3] == 1.0f;
    // Only writing skips the white default. Reading must go on, or a component that starts white
    // would never take a stored colour.
    if (!visitor.isReading() && white) return;
    uint32_t count = 4;
    if (visitor.beginArray("color", &count)) {
        for (uint32_t i = 0; i < 4 && i < count; ++i) {
            visitor.beginElement(i);
            visitor.reflect(&color[i], nullptr);
            visitor.endElement();
        }
    }
    visitor.endArray("color");
}

const ViewTransformCptGD* ViewTransformCpt::definition() const { return dynamic_cast<const ViewTransformCptGD*>(getGD()); }

void ViewTransformCpt::apply(Graphic* graphic, const ViewTransformCpt& component) {
    if (!graphic) return;
    const ViewTransformCptGD* gd = component.definition();
    graphic->translate(0.0f, 0.0f, component.z);
    if (gd && gd->billboard) {
        const Matrix44 m = graphic->getMatrix();
        const float tx = m[3], ty = m[7], tz = m[11];
        // The length of each basis column is the scale along that axis. Keeping only these lengths
        // drops the rotation, which makes the view face the eye.
        const float sx = std::sqrt(m[0] * m[0] + m[4] * m[4] + m[8] * m[8]);
        const float sy = std::sqrt(m[1] * m[1] + m[5] * m[5] + m[9] * m[9]);
        const float sz = std::sqrt(m[2] * m[2] + m[6] * m[6] + m[10] * m[10]);
        const float length = std::sqrt(tx * tx + ty * ty + tz * tz);
        // At the eye itself there is no direction to pull along.
        const float k = length > 0.0f ? gd->billboardOffset / length : 0.0f;
        Matrix44 r = Matrix44::identity();
        // k is the share of the distance to take away: an offset of 2 at (0, 0, -10) gives k = 0.2
        // and z = -8.
        r[3] = tx - k * tx;
        r[7] = ty - k * ty;
        r[11] = tz - k * tz;
        const float scales[3] = {sx, sy, sz};
        for (int column = 0; column < 3; ++column) {
            if (scales[column] == 1.0f) continue;
            for (int row = 0; row < 4; ++row) r[row * 4 + column] *= scales[column];
        }
        graphic->loadMatrix(r);
    }
    if (gd && gd->inclination != 0.0f) graphic->rotateX(gd->inclination);
    if (component.scale != 1.0f) graphic->scale(component.scale, component.scale, 1.0f);
    graphic->setColor(component.color[0], component.color[1], component.color[2]);
    graphic->setAlpha(component.color[3]);
}

void ViewTransformCptGD::reflect(ReflectiveFunctor& functor) {
    reflectField(functor, inclination, "inclination");
    reflectField(functor, billboard, "billboard");
    reflectField(functor, billboardOffset, "billboardOffset");
    reflectField(functor, z, "z");
}

void ViewTransformCptGD::initComponent(ComponentBase* component) const { static_cast<ViewTransformCpt*>(component)->z = z; }
