#pragma once
// The jelly waves' actors: made through the running game engine's actor factory, activated and
// given their centre. Each answers the wave entity, or null without a running engine or without
// the actor's template.

#include <cstdint>

namespace Kesto {
class Entity;
}

// "JellyStartLevelFX" from the centre of the tiled world (width / 2, height / 2), ending 2 cells
// beyond the larger of the two.
Kesto::Entity* spawnJellyStartLevelFX(bool notify);
// "EatPowerUpFX" centred on (x, y); the sonar wave of the four cube skins' working presets starts
// there in the colour (r, g, b, a), at the definition's "maxPower".
Kesto::Entity* spawnEatPowerUpFX(float x, float y, const float* colour);
// "HeartBeatFX" centred on (x, y).
Kesto::Entity* spawnHeartBeatFX(float x, float y);

// The sonar wave's radius and power in the four working skin presets.
void writeSonarWave(float radius, float power);
