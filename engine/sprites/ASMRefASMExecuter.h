#pragma once
// A reference to another skinned sprite: the nested sprite's skeleton is retargeted onto this
// one. Each nested bone takes the pose and the animation of the outer bone of the same name (the
// nested root: the outer bone named like the reference) with its own local animation on top, so
// the nested sprite is drawn in this sprite's space. A nested bone without an outer counterpart
// keeps its own world matrix; a factory that hands back a view of another class makes the
// reference inert.

#include "engine/sprites/ASMRefExecuter.h"

#include <memory>
#include <string>
#include <vector>

namespace Kesto {

class AnimatedSkinedMeshSprite;

namespace Sprites {

class AnimatedBoneExecuter;

class ASMRefASMExecuter : public ASMRefExecuter {
public:
    ASMRefASMExecuter(ASMRef* ref, AnimatedSkinedMeshSpriteView* view, PlayerFactory* factory,
                      AnimatedSkinedMeshSprite* nested, const std::string& boneName);
    ~ASMRefASMExecuter() override;

    Drawable* getDrawable() override;
    void start() override;
    void load() override;
    void unload() override;
    // The nested bones run (when the nested view is started), are retargeted, then the nested
    // references run.
    void execute(int64_t dt) override;
    void paint(Graphic* graphic) override;

    AnimatedSkinedMeshSpriteView* getNestedView() const { return m_nestedView; }

private:
    struct Pair {
        AnimatedBoneExecuter* nested;
        AnimatedBoneExecuter* outer;
    };
    void pairBones(AnimatedBoneExecuter* nested, const std::string& name);

    AnimatedSkinedMeshSprite* m_nested;
    std::unique_ptr<GameElement> m_element;
    AnimatedSkinedMeshSpriteView* m_nestedView = nullptr;
    // Nested bones in pre-order with their outer counterparts.
    std::vector<Pair> m_pairs;
};

} // namespace Sprites
} // namespace Kesto
