/*
 * Keeps the editor cell's drawable names in step with their hashes and counts the uses taken while
 * editor resources are loaded. The hashes must stay unchanged between loading and unloading, since
 * the release looks the drawable up by its current hash.
 */
#include "game/world/EditorComponents.h"

#include "engine/core/hash/HashedName.h"
#include "engine/sprites/Drawable.h"

using namespace Kesto;

namespace {

uint32_t hashOfName(const std::string& name) {
    if (name.empty()) return 0;
    const uint32_t hash = djb2Hash(name.c_str());
    registerHashedName(hash, name.c_str());
    return hash;
}

} // namespace

void EditorCellCptGD::reflect(ReflectiveFunctor& functor) {
    reflectField(functor, m_drawableName, "drawable");
    reflectField(functor, m_cursorName, "cursorDrawable");
    // Reading replaces the names alone, so the hashes have to be derived again here.
    if (functor.isReading()) {
        drawable = hashOfName(m_drawableName);
        cursorDrawable = hashOfName(m_cursorName);
    }
}

void EditorCellCptGD::setDrawable(const char* name) {
    m_drawableName = name ? name : "";
    drawable = hashOfName(m_drawableName);
}

void EditorCellCptGD::setCursorDrawable(const char* name) {
    m_cursorName = name ? name : "";
    cursorDrawable = hashOfName(m_cursorName);
}

void EditorCellCptGD::loadResources(const int32_t* options) {
    if (!options || !(*options & kEditorResources)) return;
    // A drawable that is not found adds no use, so unloading will not release something that was
    // never held.
    if (drawable != 0 && getDrawableByHash(drawable)) ++m_heldDrawable;
    if (cursorDrawable != 0 && getDrawableByHash(cursorDrawable)) ++m_heldCursor;
}

void EditorCellCptGD::unloadResources(const int32_t* options) {
    if (!options || !(*options & kEditorResources)) return;
    if (m_heldDrawable > 0) {
        releaseDrawableByHash(drawable);
        --m_heldDrawable;
    }
    if (m_heldCursor > 0) {
        releaseDrawableByHash(cursorDrawable);
        --m_heldCursor;
    }
}
