/*
 * Runs one skinned sprite: the constructor mirrors the bone tree with executers and makes one
 * executer per reference, and each frame moves the bones before the references that read them. A
 * refused or rootless sprite leaves m_root and both lists empty, so later calls fall through a
 * null check or an empty loop.
 */
#include "engine/sprites/AnimatedSkinedMeshSpriteView.h"

#include "engine/sprites/AnimatedSkinedMeshSprite.h"

namespace Kesto {

using Sprites::AnimatedBoneExecuter;

namespace {
void collect(AnimatedBoneExecuter* bone, std::vector<AnimatedBoneExecuter*>& out) {
    out.push_back(bone);
    for (int32_t i = 0; i < bone->getChildCount(); ++i) collect(bone->getChild(i), out);
}
} // namespace

AnimatedSkinedMeshSpriteView::AnimatedSkinedMeshSpriteView(AnimatedSkinedMeshSprite* sprite, PlayerFactory* factory)
    : m_sprite(sprite) {
    useRegisteredDrawable(sprite);
    if (!sprite || sprite->isRefused() || !sprite->getRootBone()) return;
    m_root = std::make_unique<AnimatedBoneExecuter>(sprite->getRootBone(), nullptr);
    // Bones come first because each reference executer is handed this view while it is still being
    // built, and findBone answers from this list.
    collect(m_root.get(), m_bones);
    m_refs.reserve(static_cast<size_t>(sprite->getReferenceCount()));
    for (int32_t i = 0; i < sprite->getReferenceCount(); ++i)
        m_refs.push_back(Sprites::ASMRefExecuter::create(sprite->getReference(i), this, factory, true));
}

AnimatedSkinedMeshSpriteView::~AnimatedSkinedMeshSpriteView() {
    // References go before the bones they read, and the use of the sprite is given back last, once
    // nothing here needs its data.
    m_refs.clear();
    m_root.reset();
    Resource::unuseIfManaged(m_sprite);
}

void AnimatedSkinedMeshSpriteView::load() {
    Resource::loadIfManaged(m_sprite);
    for (auto& ref : m_refs) ref->load();
}

void AnimatedSkinedMeshSpriteView::unload() {
    for (auto& ref : m_refs) ref->unload();
    Resource::releaseIfManaged(m_sprite);
}

void AnimatedSkinedMeshSpriteView::start() {
    // Owners judge a view by its active flag: a playing sprite must not read as stopped.
    setActive(true);
    setVisible(true);
    if (m_root) m_root->restart();
    for (auto& ref : m_refs) ref->start();
    m_stopped = false;
}

void AnimatedSkinedMeshSpriteView::stop() {
    setActive(false);
    setVisible(false);
    m_stopped = true;
}

int32_t AnimatedSkinedMeshSpriteView::execute(int64_t dt) {
    // An inert view returns 0 here even after start, because it has no root.
    if (m_stopped || !m_root) return 0;
    m_root->execute(dt);
    for (auto& ref : m_refs) ref->execute(dt);
    return -1;
}

void AnimatedSkinedMeshSpriteView::paint(Graphic* graphic) {
    if (m_stopped) return;
    for (auto& ref : m_refs) ref->paint(graphic);
}

void AnimatedSkinedMeshSpriteView::setState(int32_t index) {
    if (!m_root) return;
    m_root->setState(index);
    m_root->updatePose();
    // A step of 0 refreshes the references against the new poses without adding any time.
    for (auto& ref : m_refs) ref->execute(0);
}

int32_t AnimatedSkinedMeshSpriteView::getState() { return m_root ? m_root->getCurrentState() : 0; }

Drawable* AnimatedSkinedMeshSpriteView::getDrawable() { return m_sprite; }

AnimatedBoneExecuter* AnimatedSkinedMeshSpriteView::findBone(const std::string& name) const {
    for (AnimatedBoneExecuter* bone : m_bones)
        if (bone->getBone()->name == name) return bone;
    return nullptr;
}

} // namespace Kesto
