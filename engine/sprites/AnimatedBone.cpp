/*
 * Reads a bone tree through reflection and, as a second step, connects it to the sprite. resolve()
 * works on one bone and does not descend, so it has to run for each bone of the tree, which
 * collectPreOrder() can list. Until then the parent links, the state links and the pose matrix
 * keep their defaults.
 */
#include "engine/sprites/AnimatedBone.h"

#include "engine/core/math/TRSTransform.h"
#include "engine/sprites/AnimatedSkinedMeshSprite.h"

namespace Kesto {
namespace Sprites {

KESTO_DEFINE_CLASS_DESC(AnimatedBone, "Kesto::Sprites::AnimatedBone", nullptr)

void AnimatedBone::reflect(ReflectiveFunctor& f) {
    reflectField(f, length, "length");
    reflectField(f, name, "name");
    reflectOwnedList(f, children, "children");
    reflectOwnedList(f, states, "states");
    reflectField(f, pose.x, "initialPoseX");
    reflectField(f, pose.y, "initialPoseY");
    reflectField(f, pose.angleZ, "initialPoseAngleZ");
    reflectField(f, pose.scaleX, "initialPoseScaleX");
    reflectField(f, pose.scaleY, "initialPoseScaleY");
}

void AnimatedBone::resolve(AnimatedSkinedMeshSprite* sprite) {
    m_sprite = sprite;
    for (auto& child : children) child->m_parent = this;
    // A null sprite still links the states to this bone, but to no sprite state, so their
    // executers neither loop nor move on.
    for (size_t i = 0; i < states.size(); ++i)
        states[i]->link(sprite ? sprite->getState(static_cast<int32_t>(i)) : nullptr, this);
    const Vector3 translation(pose.x, pose.y, 0.0f);
    // The matrix is a snapshot: changing pose later has no effect until resolve() runs again.
    m_pose = Matrix44::makeTRS(translation, Vector3(0.0f, 0.0f, pose.angleZ), Vector3(pose.scaleX, pose.scaleY, 1.0f),
                               false);
}

int32_t AnimatedBone::countBones() const {
    int32_t count = 1;
    for (const auto& child : children) count += child->countBones();
    return count;
}

void AnimatedBone::collectPreOrder(std::vector<AnimatedBone*>& out) {
    out.push_back(this);
    for (auto& child : children) child->collectPreOrder(out);
}

AnimatedBone* AnimatedBone::addChild(std::unique_ptr<AnimatedBone> child) {
    children.push_back(std::move(child));
    return children.back().get();
}

AnimatedBoneState* AnimatedBone::addState(std::unique_ptr<AnimatedBoneState> state) {
    states.push_back(std::move(state));
    return states.back().get();
}

} // namespace Sprites
} // namespace Kesto
