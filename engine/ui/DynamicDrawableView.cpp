/*
 * Builds a drawable's view with itself as the factory and manages the life of the result. During
 * the build, createPlayer offers named parts to createElement, where derived classes can use the
 * bind helpers to supply or keep elements. m_shown records the view to delete, which may differ
 * from the wrapped element when a derived class puts something around it.
 */
#include "engine/ui/DynamicDrawableView.h"

#include "engine/core/hash/HashedName.h"
#include "engine/sprites/Drawable.h"
#include "engine/ui/DrawableMultiComponent.h"

namespace Kesto {

DynamicDrawableView::~DynamicDrawableView() {
    GameElement* owned = m_shown ? m_shown : getElement();
    // Unwrapped first, so that the wrapper part lets it be.
    GameElementWrapper::setElement(nullptr, 0);
    m_shown = nullptr;
    delete owned;
}

// Meant to be called once, while nothing is shown; a later call replaces what is shown.
void DynamicDrawableView::setDrawable(uint32_t nameHash) { replaceShownElement(createDrawableView(nameHash, this)); }

void DynamicDrawableView::setDrawableObject(Drawable* drawable) {
    replaceShownElement(drawable ? drawable->createPlayer(this) : nullptr);
}

void DynamicDrawableView::replaceShownElement(GameElement* element) {
    // The element already shown stays as it is: letting it go would delete what is shown next.
    if (element && element == (m_shown ? m_shown : getElement())) return;
    if (GameElement* wrapped = getElement()) {
        GameElement* previous = m_shown ? m_shown : wrapped;
        // The old element is stopped and unloaded while still whole, then unwrapped before
        // deletion so that the wrapper never points to a deleted element.
        previous->stop();
        previous->unload();
        GameElementWrapper::setElement(nullptr, 0);
        delete previous;
    }
    setElementForwarded(element);
    m_shown = element;
}

GameElement* DynamicDrawableView::takeShownElement() {
    // Looks only at m_shown: an element wrapped without being recorded stays wrapped, and null is
    // returned.
    GameElement* shown = m_shown;
    if (shown) {
        GameElementWrapper::setElement(nullptr, 0);
        m_shown = nullptr;
    }
    return shown;
}

GameElement* DynamicDrawableView::createPlayer(Drawable* drawable) {
    const bool named = m_namePushed;
    // Cleared before anything is built, so views created further down without a new pushName are
    // not offered under this name again.
    m_namePushed = false;
    if (named) {
        const char* name = m_names.empty() ? "" : m_names.back().c_str();
        const uint32_t hash = djb2Hash(name);
        registerHashedName(hash, name);
        GameElement* out = nullptr;
        createElement(drawable, hash, out);
        // With out still null, the part falls back to the drawable's own view, even when a bind
        // helper has returned true.
        if (out) return out;
    }
    return drawable ? drawable->createPlayer(this) : nullptr;
}

void DynamicDrawableView::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    (void)drawable, (void)elementNameHash, (void)out;
}

void DynamicDrawableView::setElement(GameElement* element) { setElementForwarded(element); }

AARectangle DynamicDrawableView::getElementBoundingBox() {
    GameElement* element = getElement();
    return element ? element->getBoundingBox() : AARectangle();
}

bool DynamicDrawableView::bindElementByHash(uint32_t elementNameHash, uint32_t expectedHash, GameElement*& member,
                                            uint32_t substituteHash, GameElement*& out) {
    if (elementNameHash != expectedHash || substituteHash == 0) return false;
    if (member) {
        out = new DrawableMultiComponent(member);
    } else {
        member = createDrawableView(substituteHash, this);
        out = member;
    }
    return true;
}

bool DynamicDrawableView::bindNamedComponent(uint32_t elementNameHash, Drawable* drawable, const char* name,
                                             GameElement*& member, GameElement*& out) {
    if (elementNameHash != djb2Hash(name ? name : "")) return false;
    if (member) {
        out = new DrawableMultiComponent(member);
    } else {
        // Built without a factory, so the parts inside this view are not offered to createElement.
        member = drawable ? drawable->createPlayer(nullptr) : nullptr;
        out = member;
    }
    return true;
}

} // namespace Kesto
