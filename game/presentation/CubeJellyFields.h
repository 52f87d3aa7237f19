#pragma once
// The fields of a maze cube that the jelly effects animate, named in one place.

#include "game/presentation/PresentationComponents.h"

namespace CubeJellyFields {

// The colour drawn (r, g, b, a).
inline float* colour(CubeJellyCpt& cube) { return cube.first; }
// The height drawn.
inline float& height(CubeJellyCpt& cube) { return cube.middle[0]; }
// The height the jelly envelopes scale.
inline float restHeight(const CubeJellyCpt& cube) { return cube.middle[1]; }
// The skin's colour of the cube, which the start-of-level wave makes its rest colour.
inline const float* baseColour(const CubeJellyCpt& cube) { return cube.last; }
inline float* baseColour(CubeJellyCpt& cube) { return cube.last; }

} // namespace CubeJellyFields
