#pragma once
// Skinned sprites: a skeleton of 2D bones animated by states that chain into each other with
// timed blends, and a list of references to other drawables that the bones carry. A plain
// drawable follows one bone, an assembly hangs each element on a bone, a bundle shows the element
// its bone's state value selects, a patch image bends under several bones, and a nested skinned
// sprite is retargeted onto this skeleton. The drawable itself draws nothing; its view plays it.
//
// Resolving refuses, with a message naming the sprite, a sprite without a root bone, a state whose
// next state is not in the list and a bone with fewer states than the sprite. A refused sprite's
// views are inert: they run nothing and paint nothing.

#include "engine/sprites/ASMRef.h"
#include "engine/sprites/ASMState.h"
#include "engine/sprites/AnimatedBone.h"
#include "engine/sprites/Drawable.h"

#include <memory>
#include <string>
#include <vector>

namespace Kesto {

class AnimatedSkinedMeshSprite : public Drawable {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    AnimatedSkinedMeshSprite() = default;
    ~AnimatedSkinedMeshSprite() override;

    // Keys "states", "sprites", "BONE" (an object with a type, may be absent).
    void reflect(ReflectiveFunctor& functor) override;
    // Links the states, looks the references' drawables up, collects the bones in pre-order and
    // resolves each; or refuses the sprite.
    void resolveReferences() override;
    // Cuts references whose drawable leads back to this sprite, then builds every reference's
    // bundle children.
    void finishReferences() override;
    // Loads every reference's drawable, in order.
    void load() override;
    void unload() override;
    GameElement* createPlayer(PlayerFactory* factory) override;
    GameElement* createView(PlayerFactory*) override { return nullptr; }
    int32_t getPartCount() override { return getReferenceCount(); }
    Drawable* getPart(int32_t index) override;
    bool dropPart(int32_t index) override;

    bool isRefused() const { return m_refused; }
    const std::string& getRefusal() const { return m_refusal; }

    int32_t getStateCount() const { return static_cast<int32_t>(m_states.size()); }
    Sprites::ASMState* getState(int32_t i) const;
    int32_t getReferenceCount() const { return static_cast<int32_t>(m_refs.size()); }
    Sprites::ASMRef* getReference(int32_t i) const { return m_refs[static_cast<size_t>(i)].get(); }
    Sprites::AnimatedBone* getRootBone() const { return m_root.get(); }
    // Every bone in pre-order once resolved.
    int32_t getBoneCount() const { return static_cast<int32_t>(m_bones.size()); }
    Sprites::AnimatedBone* getBone(int32_t i) const { return m_bones[static_cast<size_t>(i)]; }

    // Building in code; call resolveReferences and finishReferences afterwards.
    Sprites::ASMState* addState(std::unique_ptr<Sprites::ASMState> state);
    Sprites::ASMRef* addReference(std::unique_ptr<Sprites::ASMRef> ref);
    Sprites::AnimatedBone* setRootBone(std::unique_ptr<Sprites::AnimatedBone> bone);

private:
    // The reason the skeleton cannot play, or empty.
    std::string check() const;

    std::vector<std::unique_ptr<Sprites::ASMState>> m_states;
    std::vector<std::unique_ptr<Sprites::ASMRef>> m_refs;
    std::unique_ptr<Sprites::AnimatedBone> m_root;
    std::vector<Sprites::AnimatedBone*> m_bones;
    bool m_refused = false;
    std::string m_refusal;
};

} // namespace Kesto
