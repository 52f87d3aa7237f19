#pragma once
// A reference to any drawable kind without a rule of its own: one view drawn in the frame of one
// bone. A bone that is never found leaves the view at the identity; a reference without a
// drawable has no view and is inert.

#include "engine/core/math/Matrix44.h"
#include "engine/sprites/ASMRefExecuter.h"

#include <memory>
#include <string>

namespace Kesto {
namespace Sprites {

class AnimatedBoneExecuter;

class ASMRefPatchDrawableExecuter : public ASMRefExecuter {
public:
    ASMRefPatchDrawableExecuter(ASMRef* ref, AnimatedSkinedMeshSpriteView* view, PlayerFactory* factory,
                                const std::string& boneName);
    ~ASMRefPatchDrawableExecuter() override;

    Drawable* getDrawable() override;
    // Starts the view; the matrix goes back to the identity.
    void start() override;
    void load() override;
    void unload() override;
    // Runs the view, then takes the bone's world matrix.
    void execute(int64_t dt) override;
    void paint(Graphic* graphic) override;

    GameElement* getView() const { return m_element.get(); }
    const Matrix44& getMatrix() const { return m_matrix; }
    AnimatedBoneExecuter* getBone() const { return m_bone; }

private:
    std::unique_ptr<GameElement> m_element;
    AnimatedBoneExecuter* m_bone;
    Matrix44 m_matrix;
};

} // namespace Sprites
} // namespace Kesto
