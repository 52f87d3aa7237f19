#include "engine/ui/DrawableMultiComponent.h"

namespace Kesto {

// Neither forwarding loads nor owning the element.
DrawableMultiComponent::DrawableMultiComponent(GameElement* element) { GameElementWrapper::setElement(element, 0); }

} // namespace Kesto
