/*
 * Draws a single view in the frame of one bone. Execute copies the bone's world matrix and paint
 * uses that copy, so what is painted is the pose of the last executed frame; the bone's alpha and
 * colour are not applied.
 */
#include "engine/sprites/ASMRefPatchDrawableExecuter.h"

#include "engine/graphics/Graphic.h"
#include "engine/sprites/ASMRef.h"
#include "engine/sprites/AnimatedSkinedMeshSpriteView.h"

namespace Kesto {
namespace Sprites {

ASMRefPatchDrawableExecuter::ASMRefPatchDrawableExecuter(ASMRef* ref, AnimatedSkinedMeshSpriteView* view,
                                                         PlayerFactory* factory, const std::string& boneName)
    : ASMRefExecuter(ref, view), m_element(makeView(ref->getDrawable(), factory)), m_bone(view->findBone(boneName)) {}

ASMRefPatchDrawableExecuter::~ASMRefPatchDrawableExecuter() = default;

Drawable* ASMRefPatchDrawableExecuter::getDrawable() { return m_ref->getDrawable(); }

void ASMRefPatchDrawableExecuter::start() {
    // Clears the pose left from an earlier run, so a paint before the next execute does not use
    // it.
    m_matrix = Matrix44();
    if (m_element) m_element->start();
}

void ASMRefPatchDrawableExecuter::load() {
    if (m_element) m_element->load();
}

void ASMRefPatchDrawableExecuter::unload() {
    if (m_element) m_element->unload();
}

void ASMRefPatchDrawableExecuter::execute(int64_t dt) {
    if (m_element) m_element->execute(dt);
    // Without a bone the matrix keeps the identity set by start.
    if (m_bone) m_matrix = m_bone->getWorldMatrix();
}

void ASMRefPatchDrawableExecuter::paint(Graphic* graphic) {
    if (!m_element) return;
    graphic->pushState();
    graphic->multMatrix(m_matrix);
    m_element->paint(graphic);
    graphic->popState();
}

} // namespace Sprites
} // namespace Kesto
