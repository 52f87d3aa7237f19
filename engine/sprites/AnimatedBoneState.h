#pragma once
// What one bone does in one sprite state: a path (position, angle, scale and state value over
// time) followed by further transformers. Its duration is the time of the path's last point; a
// state without a path, or whose path has no points, lasts 0 ms and leaves the bone at rest.

#include "engine/reflection/Reflective.h"
#include "engine/sprites/AffineTranslateXY.h"
#include "engine/sprites/TransformerList.h"

#include <cstdint>
#include <memory>

namespace Kesto {
namespace Sprites {

class AnimatedBone;
class ASMState;

class AnimatedBoneState : public Reflective, public TransformerList {
    KESTO_REFLECTIVE_CLASS();

public:
    // Keys "TRANSFORMERS", "TRANSFORMER_AFFINE_TRANSLATE_XY".
    void reflect(ReflectiveFunctor& functor);

    int64_t getDuration() const;
    const AffineTranslateXY* getPath() const { return m_path.get(); }
    // Building in code: the state owns the path from then on.
    void setPath(std::unique_ptr<AffineTranslateXY> path) { m_path = std::move(path); }

    void link(ASMState* spriteState, AnimatedBone* bone) { m_spriteState = spriteState, m_bone = bone; }
    ASMState* getSpriteState() const { return m_spriteState; }
    AnimatedBone* getBone() const { return m_bone; }

private:
    std::unique_ptr<AffineTranslateXY> m_path;
    ASMState* m_spriteState = nullptr;
    AnimatedBone* m_bone = nullptr;
};

} // namespace Sprites
} // namespace Kesto
