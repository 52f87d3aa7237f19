#pragma once
// A bone of a skinned sprite's skeleton: a rest pose relative to its parent, child bones, and one
// state per sprite state whose transformers animate the bone while the sprite is in that state.

#include "engine/core/math/Matrix44.h"
#include "engine/reflection/Reflective.h"
#include "engine/sprites/AffineTranslateXY.h"
#include "engine/sprites/AnimatedBoneState.h"

#include <memory>
#include <string>
#include <vector>

namespace Kesto {

class AnimatedSkinedMeshSprite;

namespace Sprites {

class AnimatedBone : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    // Keys "length", "name", "children", "states", "initialPoseX", "initialPoseY",
    // "initialPoseAngleZ", "initialPoseScaleX", "initialPoseScaleY".
    void reflect(ReflectiveFunctor& functor);

    // Links the children to this bone and the states to the sprite's states of the same index,
    // and computes the pose matrix. The sprite must have at least as many states as the bone.
    void resolve(AnimatedSkinedMeshSprite* sprite);
    // This bone and every bone below it.
    int32_t countBones() const;
    // Appends this bone and its subtree in pre-order (a bone, then its children's subtrees).
    void collectPreOrder(std::vector<AnimatedBone*>& out);

    // Building in code.
    AnimatedBone* addChild(std::unique_ptr<AnimatedBone> child);
    AnimatedBoneState* addState(std::unique_ptr<AnimatedBoneState> state);

    int32_t getStateCount() const { return static_cast<int32_t>(states.size()); }
    AnimatedBoneState* getState(int32_t i) const { return states[static_cast<size_t>(i)].get(); }
    int32_t getChildCount() const { return static_cast<int32_t>(children.size()); }
    AnimatedBone* getChild(int32_t i) const { return children[static_cast<size_t>(i)].get(); }
    AnimatedBone* getParent() const { return m_parent; }
    AnimatedSkinedMeshSprite* getSprite() const { return m_sprite; }
    void setSprite(AnimatedSkinedMeshSprite* sprite) { m_sprite = sprite; }
    // P = T(x, y, 0) Rz(angle) S(scale x, scale y, 1).
    const Matrix44& getPoseMatrix() const { return m_pose; }

    float length = 10.0f;
    std::string name;
    std::vector<std::unique_ptr<AnimatedBone>> children;
    std::vector<std::unique_ptr<AnimatedBoneState>> states;
    // The rest pose: only the position, angle and scale of the point are used.
    AffineTranslatePathPoint pose;

private:
    AnimatedSkinedMeshSprite* m_sprite = nullptr;
    AnimatedBone* m_parent = nullptr;
    Matrix44 m_pose;
};

} // namespace Sprites
} // namespace Kesto
