#pragma once
// A reference to an image assembly: each element's view hangs on the bone named like the element
// (or like the reference when the element has no name), skinned against the element's rest pose.
// An element whose bone is not found keeps its own placement, alpha and colour.

#include "engine/sprites/ASMRefExecuter.h"

#include <memory>
#include <vector>

namespace Kesto {

class ImagesAssembly;

namespace Sprites {

class AnimatedBoneExecuter;

class ASMRefAssemblyExecuter : public ASMRefExecuter {
public:
    ASMRefAssemblyExecuter(ASMRef* ref, AnimatedSkinedMeshSpriteView* view, PlayerFactory* factory,
                           ImagesAssembly* assembly);
    ~ASMRefAssemblyExecuter() override;

    Drawable* getDrawable() override;
    void start() override;
    void load() override;
    void unload() override;
    void execute(int64_t dt) override;
    void paint(Graphic* graphic) override;

    int32_t getElementCount() const { return static_cast<int32_t>(m_elements.size()); }
    GameElement* getElementView(int32_t i) const { return m_elements[static_cast<size_t>(i)].view.get(); }
    AnimatedBoneExecuter* getElementBone(int32_t i) const { return m_elements[static_cast<size_t>(i)].bone; }

private:
    struct Element {
        std::unique_ptr<GameElement> view;
        AnimatedBoneExecuter* bone = nullptr;
    };
    ImagesAssembly* m_assembly;
    std::vector<Element> m_elements;
};

} // namespace Sprites
} // namespace Kesto
