/*
 * Resolves a reference's drawable name to a drawable, expands a bundle into child references and
 * balances the drawable's load and release. A name is resolved before load, because load works on
 * whatever drawable is set by then.
 */
#include "engine/sprites/ASMRef.h"

#include "engine/core/hash/HashedName.h"
#include "engine/sprites/DrawableBundle.h"
#include "engine/sprites/DrawableRepository.h"

namespace Kesto {
namespace Sprites {

KESTO_DEFINE_CLASS_DESC(ASMRef, "Kesto::Sprites::ASMRef", nullptr)

// No use of the drawable is held, and the repository may already have deleted it.
ASMRef::~ASMRef() = default;

void ASMRef::reflect(ReflectiveFunctor& f) {
    reflectField(f, drawable, "drawable");
    reflectField(f, name, "name");
}

void ASMRef::resolve(AnimatedSkinedMeshSprite* owner) {
    m_owner = owner;
    const uint32_t hash = djb2Hash(drawable.c_str());
    registerHashedName(hash, drawable.c_str());
    // The name is hashed and registered even for a drawable set in code; only the lookup is
    // skipped.
    if (m_fixed) return;
    // Cleared first, so a failed lookup leaves null and not the drawable of an earlier resolve.
    m_drawable = nullptr;
    const DrawableRepository* repository = DrawableRepository::getGlobal();
    const DrawableRep* description = repository ? repository->getDescription() : nullptr;
    if (description && hash != 0) m_drawable = description->getDrawableAt(description->findLocal(hash));
}

void ASMRef::buildChildren() {
    m_children.clear();
    auto* bundle = dynamic_cast<DrawableBundle*>(m_drawable);
    if (!bundle) {
        m_childCount = 0;
        return;
    }
    m_childCount = bundle->getElementCount();
    m_children.reserve(static_cast<size_t>(m_childCount));
    for (int32_t k = 0; k < m_childCount; ++k) {
        auto child = std::make_unique<ASMRef>();
        child->m_owner = m_owner;
        // Marks the child as fixed, so resolving it later keeps this element. Its own count stays
        // -1, so a bundle inside a bundle expands when the child itself is loaded.
        child->setDrawable(bundle->getElementDrawable(k));
        m_children.push_back(std::move(child));
    }
}

void ASMRef::load() {
    if (m_childCount < 0) buildChildren();
    // Without a drawable the flag stays false, so a later load can try again and unload has
    // nothing to release.
    if (m_loaded || !m_drawable) return;
    Resource::loadIfManaged(m_drawable);
    m_loaded = true;
}

void ASMRef::unload() {
    if (!m_loaded) return;
    m_loaded = false;
    Resource::releaseIfManaged(m_drawable);
}

} // namespace Sprites
} // namespace Kesto
