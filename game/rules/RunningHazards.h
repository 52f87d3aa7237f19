#pragma once
// The hazards of the running game that the ghosts, the pellets and the bots keep away from: the
// glitch zone, the laser beams, the electric fields and the exploding air strikes. Each answers
// false without a running game.

#include "engine/core/math/Vector2.h"

// The position lies outside a glitch zone's safe circle shrunk by margin tiles.
bool isInRunningGlitch(const Kesto::Vector2& position, float margin);
// The position lies inside a laser beam's box.
bool isInRunningBeam(const Kesto::Vector2& position);
// The position lies within an active electric field's radius plus both margins.
bool isInRunningField(const Kesto::Vector2& position, float margin, float extraMargin);
// An exploding air strike reaches the position (with the margin in straight sight).
bool isInRunningAirStrikeDanger(const Kesto::Vector2& position, float margin);
