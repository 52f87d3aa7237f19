#include "engine/core/math/SmartLocated.h"

namespace Kesto {

SmartLocated::SmartLocated() {
    // Calls made here reach this class's operations (a derived class is not built yet).
    SmartLocated::setPosition(0.0f, 0.0f, 0.0f);
    SmartLocated::setScale(1.0f);
    SmartLocated::setRotation(0.0f, 0.0f, 0.0f);
}

} // namespace Kesto
