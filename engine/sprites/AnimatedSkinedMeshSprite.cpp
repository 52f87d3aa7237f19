/*
 * Holds the data a skinned sprite plays from: owned states, owned references and an owned bone
 * tree, plus a flat list of raw pointers into that tree. After the data is read or built,
 * resolveReferences links the states, looks the drawables up, flattens the tree and checks the
 * result; finishReferences then cuts cycles and builds children. The flat list is valid only while
 * the tree it was collected from lives, so replacing the root empties it until the next resolve.
 */
#include "engine/sprites/AnimatedSkinedMeshSprite.h"

#include "engine/core/log/Log.h"
#include "engine/sprites/AnimatedSkinedMeshSpriteView.h"
#include "engine/sprites/DrawableGraph.h"

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(AnimatedSkinedMeshSprite, "Kesto::AnimatedSkinedMeshSprite", &Drawable::classDesc())

using Sprites::AnimatedBone;
using Sprites::ASMRef;
using Sprites::ASMState;

namespace {

// An owned object of a known record class stored behind a typed pointer: absent or "null" reads
// as none.
void reflectOwnedRecord(ReflectiveFunctor& f, std::unique_ptr<AnimatedBone>& field, const char* key) {
    Reflective* q;
    // Reading and clearing drop the held bone first, so absent data leaves the field empty;
    // writing passes the held bone, with no class when there is none.
    if (f.isReading() || f.isClearing()) {
        field.reset();
        q = f.reflectPointer(nullptr, &AnimatedBone::classDesc(), key, nullptr);
    } else {
        q = f.reflectPointer(field.get(), field ? &AnimatedBone::classDesc() : nullptr, key, nullptr);
    }
    if (q) {
        // On writing, q is the bone the field already owns, and resetting to the same pointer
        // would delete it before the reflect call below.
        if (q != field.get()) field.reset(static_cast<AnimatedBone*>(q));
        field->reflect(f);
    }
    f.endObject(field.get(), key);
}

} // namespace

// The references hold no use of their drawables, which the repository may already have deleted.
AnimatedSkinedMeshSprite::~AnimatedSkinedMeshSprite() = default;

void AnimatedSkinedMeshSprite::reflect(ReflectiveFunctor& f) {
    reflectOwnedList(f, m_states, "states");
    reflectOwnedList(f, m_refs, "sprites");
    reflectOwnedRecord(f, m_root, "BONE");
    // The old entries pointed into the tree that was just replaced.
    if (f.isReading()) m_bones.clear();
}

ASMState* AnimatedSkinedMeshSprite::getState(int32_t i) const {
    return i >= 0 && i < getStateCount() ? m_states[static_cast<size_t>(i)].get() : nullptr;
}

Drawable* AnimatedSkinedMeshSprite::getPart(int32_t index) {
    return index >= 0 && index < getReferenceCount() ? m_refs[static_cast<size_t>(index)]->getDrawable() : nullptr;
}

std::string AnimatedSkinedMeshSprite::check() const {
    const int32_t count = getStateCount();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t next = m_states[static_cast<size_t>(i)]->nextState;
        // A negative next state passes the check and is linked as none; with 3 states, 2 is
        // accepted and 3 is refused.
        if (next >= count)
            return "state " + std::to_string(i) + " names next state " + std::to_string(next) + " of " +
                   std::to_string(count);
    }
    if (!m_root) return "has no root bone";
    for (const AnimatedBone* bone : m_bones)
        if (bone->getStateCount() < count)
            return "bone \"" + bone->name + "\" has " + std::to_string(bone->getStateCount()) + " states of " +
                   std::to_string(count);
    return std::string();
}

void AnimatedSkinedMeshSprite::resolveReferences() {
    const int32_t count = getStateCount();
    for (int32_t i = 0; i < count; ++i) {
        ASMState& state = *m_states[static_cast<size_t>(i)];
        state.link(this, i, state.nextState >= 0 && state.nextState < count ? getState(state.nextState) : nullptr);
    }
    for (auto& ref : m_refs) {
        ref->resolve(this);
        if (!ref->getDrawable())
            printText("Drawable \"%s\": reference \"%s\" names no drawable; it draws nothing\n", getName().c_str(),
                      ref->drawable.c_str());
    }
    m_bones.clear();
    if (m_root) {
        m_bones.reserve(static_cast<size_t>(m_root->countBones()));
        m_root->collectPreOrder(m_bones);
    }
    // The check walks m_bones, so it has to come after the collection; run earlier, it would find
    // no bones to test in a freshly read sprite.
    m_refusal = check();
    m_refused = !m_refusal.empty();
    if (m_refused) {
        printText("Drawable \"%s\": skinned sprite %s; the sprite is refused\n", getName().c_str(), m_refusal.c_str());
        return;
    }
    // Reached only by an accepted sprite, so each bone has at least as many states as the sprite
    // when it resolves.
    for (AnimatedBone* bone : m_bones) bone->resolve(this);
}

bool AnimatedSkinedMeshSprite::dropPart(int32_t index) {
    if (index < 0 || index >= getReferenceCount()) return false;
    Sprites::ASMRef& ref = *m_refs[static_cast<size_t>(index)];
    // The reference stays in the list, so the indexes of the other parts do not shift.
    ref.cut();
    ref.buildChildren();
    return true;
}

void AnimatedSkinedMeshSprite::finishReferences() {
    for (auto& ref : m_refs) {
        // The cut comes before the children are built, so that they are not built through a cycle.
        if (ref->getDrawable() && partLeadsBack(this, ref->getDrawable())) {
            printText("Drawable \"%s\": reference \"%s\" leads back to the sprite; dropped\n", getName().c_str(),
                      ref->drawable.c_str());
            ref->cut();
        }
        ref->buildChildren();
    }
}

void AnimatedSkinedMeshSprite::load() {
    for (auto& ref : m_refs) ref->load();
}

void AnimatedSkinedMeshSprite::unload() {
    for (auto& ref : m_refs) ref->unload();
}

GameElement* AnimatedSkinedMeshSprite::createPlayer(PlayerFactory* factory) {
    return new AnimatedSkinedMeshSpriteView(this, factory);
}

ASMState* AnimatedSkinedMeshSprite::addState(std::unique_ptr<ASMState> state) {
    m_states.push_back(std::move(state));
    return m_states.back().get();
}

ASMRef* AnimatedSkinedMeshSprite::addReference(std::unique_ptr<ASMRef> ref) {
    m_refs.push_back(std::move(ref));
    return m_refs.back().get();
}

AnimatedBone* AnimatedSkinedMeshSprite::setRootBone(std::unique_ptr<AnimatedBone> bone) {
    m_root = std::move(bone);
    m_bones.clear();
    return m_root.get();
}

} // namespace Kesto
