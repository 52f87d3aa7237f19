#pragma once
// What the three jelly waves share: an expanding circle on the maze floor that, after a delay,
// grows at a fixed speed from its centre; every maze cube its front passes in a frame plays a
// named jelly envelope. The wave components keep this state; the wave definitions share the
// first three keys ("delay", "speed", "fxName").

#include "engine/core/math/Vector2.h"
#include "engine/reflection/Reflective.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kesto {
class Entity;
class EntityFilter;
class World;
} // namespace Kesto
class JellyBounceCpt;

struct JellyWaveState {
    // Time the wave has run (ms), summed frame by frame.
    int64_t elapsed = 0;
    Kesto::Vector2 centre;
    // Current radius; 0 at the start.
    float radius = 0.0f;
};

// The keys every wave definition starts with. Numbers the data leaves out are 0.
struct JellyWaveHead {
    void reflect(Kesto::ReflectiveFunctor& functor);
    void setFxName(const char* text);

    // Milliseconds before the wave grows; compared after truncation to whole milliseconds.
    float delay = 0.0f;
    // World units per millisecond.
    float speed = 0.0f;
    std::string fxName;
    uint32_t fxHash = 0;
};

namespace JellyWave {

// One frame of dt ms on the wave: the elapsed time grows; once it has reached the delay the
// radius grows by speed x dt. Answers false while the wave still waits (radius untouched), else
// true with the radius before this frame in previous.
bool advance(JellyWaveState& wave, const JellyWaveHead& head, int64_t dt, float& previous);

// Whether the front moved over the point at squared distance d2 from the centre in this frame:
// previous² < d2 <= radius² (a point at the centre is never passed).
inline bool passes(float previous, float radius, float d2) { return previous * previous < d2 && d2 <= radius * radius; }

// Squared distance from the centre to the entity's current position (TransformCpt); negative
// without one.
float distanceSquared(const Kesto::Vector2& centre, const Kesto::Entity* entity);

// The envelope of the hash on every cube of the list that the front, moving from previous to
// radius, passed in this frame; each cube's component (or null) is handed to onBounce.
template <class OnBounce>
void bounceCubes(const std::vector<Kesto::Entity*>& cubes, const Kesto::Vector2& centre, float previous, float radius,
                 uint32_t fxHash, OnBounce&& onBounce);

// The playJellyBounce of the jelly bounce (kept apart so the template above needs no include).
JellyBounceCpt* play(Kesto::Entity* cube, uint32_t fxHash);

// The maze cubes of the world: the active entities with a CubeJellyCpt.
std::vector<Kesto::Entity*> mazeCubes(Kesto::World& world);

// The wave entity is finished: its component goes, and so does the actor itself (through the game
// engine when one runs, so it is destroyed at the start of the next frame).
void finish(Kesto::Entity* wave, uint32_t componentTypeId);

} // namespace JellyWave

template <class OnBounce>
void JellyWave::bounceCubes(const std::vector<Kesto::Entity*>& cubes, const Kesto::Vector2& centre, float previous, float radius,
                            uint32_t fxHash, OnBounce&& onBounce) {
    for (Kesto::Entity* cube : cubes) {
        const float d2 = distanceSquared(centre, cube);
        if (d2 < 0.0f || !passes(previous, radius, d2)) continue;
        onBounce(cube, play(cube, fxHash));
    }
}
