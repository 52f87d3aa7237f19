#pragma once
// A reference to a patch image: each bone of the image follows the skeleton bone of the same name
// and the mesh bends with them; the mesh is already in the skeleton's space when painted. The
// image is left alone until its view is loaded (only then has it bone matrices), and a factory
// that hands back a view of another class makes the reference inert.

#include "engine/sprites/ASMRefExecuter.h"

#include <memory>
#include <vector>

namespace Kesto {

class PatchSI;
class PatchSIView;

namespace Sprites {

class AnimatedBoneExecuter;

class ASMRefPatchSIExecuter : public ASMRefExecuter {
public:
    ASMRefPatchSIExecuter(ASMRef* ref, AnimatedSkinedMeshSpriteView* view, PlayerFactory* factory, PatchSI* patch);
    ~ASMRefPatchSIExecuter() override;

    Drawable* getDrawable() override;
    void start() override;
    void load() override;
    void unload() override;
    void execute(int64_t dt) override;
    void paint(Graphic* graphic) override;

    // None when the factory gave a view of another class.
    PatchSIView* getPatchView() const { return m_patchView; }

private:
    PatchSI* m_patch;
    std::unique_ptr<GameElement> m_element;
    PatchSIView* m_patchView = nullptr;
    // The skeleton bone of each image bone, in the image's bone order (none when not found).
    std::vector<AnimatedBoneExecuter*> m_bones;
};

} // namespace Sprites
} // namespace Kesto
