/*
 * Shows one child of a drawable bundle at a time, picked by the state value of a bone. Start, load
 * and unload reach all children, so a newly selected one needs no preparation, while execute and
 * paint reach only the selected one.
 */
#include "engine/sprites/ASMRefBundleExecuter.h"

#include "engine/sprites/ASMRef.h"
#include "engine/sprites/AnimatedBoneExecuter.h"
#include "engine/sprites/AnimatedSkinedMeshSpriteView.h"
#include "engine/sprites/DrawableBundle.h"

namespace Kesto {
namespace Sprites {

ASMRefBundleExecuter::ASMRefBundleExecuter(ASMRef* ref, AnimatedSkinedMeshSpriteView* view, PlayerFactory* factory,
                                           const std::string& boneName)
    : ASMRefExecuter(ref, view), m_bone(view->findBone(boneName)) {
    // A negative count means the child references have not been built yet.
    if (ref->getChildCount() < 0) ref->buildChildren();
    const int32_t count = ref->getChildCount();
    m_children.reserve(static_cast<size_t>(count));
    // Passing false keeps a bundle inside a bundle from getting an executer of this class.
    for (int32_t k = 0; k < count; ++k) m_children.push_back(create(ref->getChild(k), view, factory, false, boneName));
}

ASMRefBundleExecuter::~ASMRefBundleExecuter() = default;

Drawable* ASMRefBundleExecuter::getDrawable() { return dynamic_cast<DrawableBundle*>(m_ref->getDrawable()); }

void ASMRefBundleExecuter::start() {
    for (auto& child : m_children) child->start();
}

void ASMRefBundleExecuter::load() {
    for (auto& child : m_children) child->load();
}

void ASMRefBundleExecuter::unload() {
    for (auto& child : m_children) child->unload();
}

void ASMRefBundleExecuter::execute(int64_t dt) {
    if (!m_bone) return;
    // The raw value is stored and range-checked at each use: with 3 children, state 3 runs and
    // paints nothing.
    m_selected = m_bone->getStateValue();
    if (m_selected >= 0 && m_selected < getChildCount()) m_children[static_cast<size_t>(m_selected)]->execute(dt);
}

void ASMRefBundleExecuter::paint(Graphic* graphic) {
    if (m_selected >= 0 && m_selected < getChildCount()) m_children[static_cast<size_t>(m_selected)]->paint(graphic);
}

} // namespace Sprites
} // namespace Kesto
