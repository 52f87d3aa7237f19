#pragma once
// A reference to a bundle: one child executer per bundle element, all following the bone named
// like the reference. Each frame the bone's state value selects the element shown; only that
// element runs. Without the bone nothing runs and the last selected element is still painted; a
// state value outside the elements shows none.

#include "engine/sprites/ASMRefExecuter.h"

#include <memory>
#include <string>
#include <vector>

namespace Kesto {
namespace Sprites {

class AnimatedBoneExecuter;

class ASMRefBundleExecuter : public ASMRefExecuter {
public:
    ASMRefBundleExecuter(ASMRef* ref, AnimatedSkinedMeshSpriteView* view, PlayerFactory* factory,
                         const std::string& boneName);
    ~ASMRefBundleExecuter() override;

    Drawable* getDrawable() override;
    void start() override;
    void load() override;
    void unload() override;
    void execute(int64_t dt) override;
    void paint(Graphic* graphic) override;

    int32_t getSelected() const { return m_selected; }
    int32_t getChildCount() const { return static_cast<int32_t>(m_children.size()); }
    ASMRefExecuter* getChild(int32_t i) const { return m_children[static_cast<size_t>(i)].get(); }

private:
    std::vector<std::unique_ptr<ASMRefExecuter>> m_children;
    AnimatedBoneExecuter* m_bone;
    int32_t m_selected = 0;
};

} // namespace Sprites
} // namespace Kesto
