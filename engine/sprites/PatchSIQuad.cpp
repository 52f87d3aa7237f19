/*
 * Binds the quad's side numbers and answers its grid size from sides 0 and 3, so a step count is
 * held by the side alone.
 */
#include "engine/sprites/PatchSIQuad.h"

#include "engine/sprites/PatchSISide.h"

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(Sprites::PatchSIQuad, "Kesto::Sprites::PatchSIQuad", nullptr)

namespace Sprites {

void PatchSIQuad::reflect(ReflectiveFunctor& f) { reflectField(f, sideNums, "sides"); }

int32_t PatchSIQuad::getDivisionsU() const { return sides[0] ? sides[0]->nbDivisions : 0; }

int32_t PatchSIQuad::getDivisionsV() const { return sides[3] ? sides[3]->nbDivisions : 0; }

} // namespace Sprites
} // namespace Kesto
