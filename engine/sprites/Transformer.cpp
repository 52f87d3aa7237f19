/*
 * Supplies the random draws and the screen size that executers use when they start, along with the
 * class description that transformer families name as their base.
 */
#include "engine/sprites/Transformer.h"

#include "engine/core/device/DeviceMgr.h"
#include "engine/core/math/Random.h"

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(Transformer, "Kesto::Transformer", nullptr)

float drawContinuous() { return static_cast<float>(randomInt()) * 0x1p-31f; }

float drawStepped() { return static_cast<float>(randomInt() % 10000) / 10000.0f; }

Vector2 getScreenSizeForTransformers() {
    DeviceMgr* device = DeviceMgr::getSingleton();
    return device ? device->getLogicalSize() : Vector2();
}

} // namespace Kesto
