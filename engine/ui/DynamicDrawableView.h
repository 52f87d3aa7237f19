#pragma once
// The bridge between drawables and code: a view of one drawable chosen by name that is also the
// player factory of that drawable's parts. While the part views are built, each part a container
// names is offered to createElement, where a derived menu or widget may supply an element of its
// own (a button, a label, a gauge) or keep a pointer to the part's view, so code can reach and
// drive the named parts of a layout.

#include "engine/graphics/GameElementWrapper.h"
#include "engine/sprites/PlayerFactory.h"

#include <cstdint>

namespace Kesto {

class Drawable;

class DynamicDrawableView : public AbstractPlayerFactory, public GameElementWrapper {
public:
    DynamicDrawableView() = default;
    // Deletes the shown element (or, when none is recorded, the wrapped one) once.
    ~DynamicDrawableView() override;
    DynamicDrawableView(const DynamicDrawableView&) = delete;
    DynamicDrawableView& operator=(const DynamicDrawableView&) = delete;

    // Shows the view of the drawable of that name, built with this object as its factory; nothing
    // is shown for a name the repository does not hold. Called once, while nothing is shown (a
    // later call replaces what is shown, as replaceShownElement does).
    void setDrawable(uint32_t nameHash);
    // The same for a drawable at hand.
    void setDrawableObject(Drawable* drawable);
    // Stops, unloads and deletes what is shown, then shows the element (owned from then on). The
    // element already shown changes nothing.
    void replaceShownElement(GameElement* element);
    GameElement* getShownElement() const { return m_shown; }

    // The first view built after a pushName is offered to createElement under the innermost name;
    // an element it supplies replaces the view. Otherwise the drawable's own view, built with this
    // factory (none without a drawable).
    GameElement* createPlayer(Drawable* drawable) override;
    GameElement* adoptPlayer(GameElement* element) override { return element; }
    void onPlayerCreated(const std::string& path, GameElement* element) override { (void)path, (void)element; }

    // Asked for each named part: out may be set to the element to show in its place. Nothing is
    // supplied here.
    virtual void createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out);
    // Wraps the element (loads forwarded, not owned) without recording it as shown.
    using GameElementWrapper::setElement;
    virtual void setElement(GameElement* element);
    // The bounds of what is wrapped.
    virtual AARectangle getElementBoundingBox();
    // For the part named expectedHash: the view of the substitute drawable in its place, kept in
    // member; its later appearances show that same element. False, and nothing done, for another
    // name or a substitute hash of 0.
    virtual bool bindElementByHash(uint32_t elementNameHash, uint32_t expectedHash, GameElement*& member,
                                   uint32_t substituteHash, GameElement*& out);
    // For the part called name: its own view (built without a factory), kept in member; its later
    // appearances show that same element. False, and nothing done, for a part of another name.
    bool bindNamedComponent(uint32_t elementNameHash, Drawable* drawable, const char* name, GameElement*& member,
                            GameElement*& out);

protected:
    // Stops showing and wrapping what is shown, and hands it to the caller as it is (neither
    // stopped nor unloaded); null when nothing is shown.
    GameElement* takeShownElement();

private:
    GameElement* m_shown = nullptr;
};

} // namespace Kesto
