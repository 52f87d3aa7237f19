/*
 * Defines the reflection descriptor of DrawableEvent, giving it no parent descriptor.
 */
#include "engine/sprites/DrawableEvent.h"

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(DrawableEvent, "Kesto::DrawableEvent", nullptr)

} // namespace Kesto
