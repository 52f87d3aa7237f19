/*
 * Bends a patch image with the skeleton. The constructor pairs each image bone with a skeleton
 * bone by name; each frame then copies the bone matrices into the patch view and has it update its
 * mesh. Until the view is loaded, execute does nothing.
 */
#include "engine/sprites/ASMRefPatchSIExecuter.h"

#include "engine/core/log/Log.h"
#include "engine/sprites/ASMRef.h"
#include "engine/sprites/AnimatedBoneExecuter.h"
#include "engine/sprites/AnimatedSkinedMeshSpriteView.h"
#include "engine/sprites/PatchSI.h"
#include "engine/sprites/PatchSIView.h"

namespace Kesto {
namespace Sprites {

ASMRefPatchSIExecuter::ASMRefPatchSIExecuter(ASMRef* ref, AnimatedSkinedMeshSpriteView* view, PlayerFactory* factory,
                                             PatchSI* patch)
    : ASMRefExecuter(ref, view), m_patch(patch), m_element(makeView(patch, factory)) {
    // This pointer is only an alias: m_element owns the view, and also keeps one of another class
    // alive.
    m_patchView = dynamic_cast<PatchSIView*>(m_element.get());
    if (m_element && !m_patchView)
        printText("Skinned sprite: the view made for patch image \"%s\" is not a patch view; it is left alone\n",
                  ref->drawable.c_str());
    m_bones.resize(static_cast<size_t>(patch->getBoneCount()), nullptr);
    // A bone that is not found stays as a null entry, so positions still match the image's bone
    // numbers.
    for (int32_t b = 0; b < patch->getBoneCount(); ++b)
        m_bones[static_cast<size_t>(b)] = view->findBone(patch->getBone(b)->name);
}

ASMRefPatchSIExecuter::~ASMRefPatchSIExecuter() = default;

Drawable* ASMRefPatchSIExecuter::getDrawable() { return m_patch; }

void ASMRefPatchSIExecuter::start() {
    if (m_patchView) m_patchView->start();
}

void ASMRefPatchSIExecuter::load() {
    if (m_patchView) m_patchView->load();
}

void ASMRefPatchSIExecuter::unload() {
    if (m_patchView) m_patchView->unload();
}

void ASMRefPatchSIExecuter::execute(int64_t dt) {
    if (!m_patchView || !m_patchView->isLoaded()) return;
    m_patchView->executeHook(dt);
    for (size_t b = 0; b < m_bones.size(); ++b) {
        const AnimatedBoneExecuter* bone = m_bones[b];
        // An unmatched bone is skipped, so the view keeps the matrix it already has for it.
        if (!bone) continue;
        const Matrix44& w = bone->getWorldMatrix();
        Matrix23 m;
        // Keeps the X and Y rows and drops the Z column: entries 3 and 7 hold the translation, so
        // a bone moved to (5, 7) gives m02 = 5 and m12 = 7.
        m.m00 = w[0], m.m01 = w[1], m.m02 = w[3];
        m.m10 = w[4], m.m11 = w[5], m.m12 = w[7];
        m_patchView->setBoneMatrix(static_cast<int32_t>(b), m);
    }
    // Comes after the loop so that the mesh is updated once, from a full set of this frame's
    // matrices.
    m_patchView->updateDeformation();
}

void ASMRefPatchSIExecuter::paint(Graphic* graphic) {
    if (m_patchView) m_patchView->paint(graphic);
}

} // namespace Sprites
} // namespace Kesto
