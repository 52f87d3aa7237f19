#pragma once
// The base the engine's positioned elements derive from; it adds nothing to the interface.

#include "engine/core/math/Located.h"

namespace Kesto {

class AbstractLocated : public Located {};

} // namespace Kesto
