#pragma once
// The view of a skinned sprite: the executers of its bones and one executer per reference, built
// with the view. A frame advances the bones first, then every reference (which reads the bones'
// new world matrices); painting draws the references in order, each in its bones' frames, under
// the graphic's current transform. A view that was never started, or was stopped, runs and
// paints nothing.

#include "engine/sprites/ASMRefExecuter.h"
#include "engine/sprites/AnimatedBoneExecuter.h"
#include "engine/sprites/Drawable.h"

#include <memory>
#include <string>
#include <vector>

namespace Kesto {

class AnimatedSkinedMeshSprite;
class PlayerFactory;

class AnimatedSkinedMeshSpriteView : public View {
public:
    // Takes one use of the sprite; the view starts stopped. A refused sprite gives an inert view.
    AnimatedSkinedMeshSpriteView(AnimatedSkinedMeshSprite* sprite, PlayerFactory* factory);
    ~AnimatedSkinedMeshSpriteView() override;

    void load() override;
    void unload() override;
    // Every bone at state 0, every reference started; the view counts as active and visible.
    void start() override;
    void stop() override;
    // 0 when stopped; else -1 after the bones and the references have run.
    int32_t execute(int64_t dt) override;
    void paint(Graphic* graphic) override;
    // Switches every bone at once (nothing when the root is already in that state), recomputes the
    // poses and lets the references see them.
    void setState(int32_t index) override;
    int32_t getState() override;
    Drawable* getDrawable() override;

    // The first bone of that name in pre-order; none when no bone has it.
    Sprites::AnimatedBoneExecuter* findBone(const std::string& name) const;
    Sprites::AnimatedBoneExecuter* getRootBone() const { return m_root.get(); }
    int32_t getReferenceExecuterCount() const { return static_cast<int32_t>(m_refs.size()); }
    Sprites::ASMRefExecuter* getReferenceExecuter(int32_t i) const { return m_refs[static_cast<size_t>(i)].get(); }
    bool isStoppedFlag() const { return m_stopped; }

private:
    AnimatedSkinedMeshSprite* m_sprite;
    std::unique_ptr<Sprites::AnimatedBoneExecuter> m_root;
    // Every bone executer in pre-order.
    std::vector<Sprites::AnimatedBoneExecuter*> m_bones;
    std::vector<std::unique_ptr<Sprites::ASMRefExecuter>> m_refs;
    bool m_stopped = true;
};

} // namespace Kesto
