/*
 * Reads a bone state's transformer list and its path under separate keys, and takes the duration
 * from the path alone, so the other transformers never lengthen it.
 */
#include "engine/sprites/AnimatedBoneState.h"

namespace Kesto {
namespace Sprites {

KESTO_DEFINE_CLASS_DESC(AnimatedBoneState, "Kesto::Sprites::AnimatedBoneState", nullptr)

void AnimatedBoneState::reflect(ReflectiveFunctor& f) {
    TransformerList::reflect(f, "TRANSFORMERS");
    reflectPointer(f, m_path, "TRANSFORMER_AFFINE_TRANSLATE_XY");
}

int64_t AnimatedBoneState::getDuration() const {
    if (!m_path || m_path->path.points.empty()) return 0;
    return m_path->path.points.back().time;
}

} // namespace Sprites
} // namespace Kesto
