/*
 * Plays a skinned sprite nested inside another so that its skeleton follows the outer one.
 * Construction makes a view for the nested sprite and pairs its bones with outer bones by name.
 * Each execute first animates the nested bones, then replaces the world matrices of the paired
 * ones, and last runs the nested sprite's own references.
 */
#include "engine/sprites/ASMRefASMExecuter.h"

#include "engine/core/log/Log.h"
#include "engine/sprites/ASMRef.h"
#include "engine/sprites/AnimatedBone.h"
#include "engine/sprites/AnimatedBoneExecuter.h"
#include "engine/sprites/AnimatedSkinedMeshSprite.h"
#include "engine/sprites/AnimatedSkinedMeshSpriteView.h"

namespace Kesto {
namespace Sprites {

ASMRefASMExecuter::ASMRefASMExecuter(ASMRef* ref, AnimatedSkinedMeshSpriteView* view, PlayerFactory* factory,
                                     AnimatedSkinedMeshSprite* nested, const std::string& boneName)
    : ASMRefExecuter(ref, view), m_nested(nested), m_element(makeView(nested, factory)) {
    m_nestedView = dynamic_cast<AnimatedSkinedMeshSpriteView*>(m_element.get());
    if (m_element && !m_nestedView)
        printText(
            "Skinned sprite: the view made for nested sprite \"%s\" is not a skinned sprite view; it is left "
            "alone\n",
            ref->drawable.c_str());
    // The nested root is looked up under the given bone name, not its own; the bones below it use
    // their own names.
    if (m_nestedView && m_nestedView->getRootBone()) pairBones(m_nestedView->getRootBone(), boneName);
}

ASMRefASMExecuter::~ASMRefASMExecuter() = default;

void ASMRefASMExecuter::pairBones(AnimatedBoneExecuter* nested, const std::string& name) {
    AnimatedBoneExecuter* outer = m_view->findBone(name);
    if (!outer)
        printText("Skinned sprite: nested bone \"%s\" of \"%s\" has no counterpart; it keeps its own place\n",
                  name.c_str(), m_ref->drawable.c_str());
    // A parent is added before its children, and execute relies on that order. A bone without a
    // counterpart is added too, with a null outer.
    m_pairs.push_back({nested, outer});
    for (int32_t i = 0; i < nested->getChildCount(); ++i)
        pairBones(nested->getChild(i), nested->getChild(i)->getBone()->name);
}

Drawable* ASMRefASMExecuter::getDrawable() { return m_nested; }

void ASMRefASMExecuter::start() {
    if (m_nestedView) m_nestedView->start();
}

void ASMRefASMExecuter::load() {
    if (m_nestedView) m_nestedView->load();
}

void ASMRefASMExecuter::unload() {
    if (m_nestedView) m_nestedView->unload();
}

void ASMRefASMExecuter::execute(int64_t dt) {
    if (!m_nestedView || !m_nestedView->getRootBone()) return;
    // A stopped view no longer advances its bones, but the loop below still runs, so the sprite
    // keeps following the outer skeleton.
    if (!m_nestedView->isStoppedFlag()) m_nestedView->getRootBone()->execute(dt);
    for (const Pair& pair : m_pairs) {
        if (!pair.outer) continue;
        const AnimatedBoneExecuter* g = pair.outer;
        // Combines the outer bone's pose and local matrix with the nested local one, then puts a
        // parent's world in front. For a nested root paired with "hand" under "arm", that is arm
        // world * hand pose * hand local * root local; a nested child uses its nested parent's
        // world, already updated in this loop.
        Matrix44 world = g->getBone()->getPoseMatrix() * g->getLocalMatrix() * pair.nested->getLocalMatrix();
        if (const AnimatedBoneExecuter* parent = pair.nested->getParent()) {
            world = parent->getWorldMatrix() * world;
        } else if (const AnimatedBoneExecuter* outerParent = g->getParent()) {
            world = outerParent->getWorldMatrix() * world;
        }
        pair.nested->setWorldMatrix(world);
    }
    // Runs after the loop, when the paired bones have their final world matrices for this frame.
    for (int32_t i = 0; i < m_nestedView->getReferenceExecuterCount(); ++i)
        m_nestedView->getReferenceExecuter(i)->execute(dt);
}

void ASMRefASMExecuter::paint(Graphic* graphic) {
    if (m_nestedView) m_nestedView->paint(graphic);
}

} // namespace Sprites
} // namespace Kesto
