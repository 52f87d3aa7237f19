#pragma once
// A touchable card made from a layout drawable: the whole drawable becomes the image of a button,
// and the layout's elements named "text" followed by a number become text views laid out in the
// rectangles drawn for them, so that artists place the texts and code only sets strings and styles.
// An element named "button" inside the layout becomes the button instead.
//
// Ownership: the card owns the text views of its slots and hands the layout non-owning wrappers
// around them, so a rebuilt layout keeps the same text views and each is deleted once, here. The
// button is owned only when attachButton created it; a "button" element's button belongs to the
// layout's view.

#include "engine/core/math/AARectangle.h"
#include "engine/core/math/Vector2.h"
#include "engine/ui/DynamicDrawableView.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kesto {

class Button;
class ButtonListener;
class TextView;

// The hashed name of the layout element that becomes the card's button.
extern const uint32_t buttonElementHash;

class DynamicDrawableButton : public DynamicDrawableView {
public:
    // More text slots than a card could show: elements numbered beyond get none.
    static constexpr int32_t kMaxTextSlots = 64;

    struct TextSlot {
        uint32_t nameHash = 0;
        std::unique_ptr<TextView> view;
        AARectangle box;
        int32_t layoutMode = 0;
        int32_t flags = 0;
        int32_t size = 0;
    };

    DynamicDrawableButton();
    ~DynamicDrawableButton() override;

    // Shows the drawable and makes it touchable: through the layout's own "button" element when
    // it has one, otherwise through a new button around the whole view. The listener is set on the
    // button either way.
    void attachButton(uint32_t drawableNameHash, ButtonListener* listener);
    // Builds the layout's view again (loaded again when it was): the slots keep their text views,
    // texts and styles, and the button its listener.
    void rebuild();
    // Names the element whose text view fills the slot (instead of its "textN" name).
    void setTextSlotName(int32_t index, uint32_t nameHash);
    // Stores the style of a slot with a text view and lays it out while loaded; that text view,
    // or null for an index without one.
    TextView* setTextStyle(int32_t index, uint32_t fontId, int32_t flags, int32_t layoutMode, int32_t size);
    // The slot's text view, or null.
    TextView* getTextView(int32_t index) const;
    int32_t getTextSlotCount() const { return static_cast<int32_t>(m_slots.size()); }
    const TextSlot* getTextSlot(int32_t index) const;
    // Where the slot's text is anchored for its box and flags.
    static Vector2 anchorFor(const AARectangle& box, int32_t flags);

    void createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) override;

    // Each does nothing before attachButton.
    void load() override;
    void unload() override;
    void paint(Graphic* graphic) override;

    Button* getButton() const { return m_button; }
    bool ownsButton() const { return m_ownsButton; }
    GameElement* getContent() const { return m_content; }
    bool isLoaded() const { return m_loaded; }
    // The translation of the graphic's matrix at the last paint.
    Vector2 getPaintPosition() const { return m_paintPosition; }

private:
    void layoutText(TextSlot& slot);
    // The slot for the element being built, or -1.
    int32_t slotFor(uint32_t elementNameHash) const;
    TextSlot* slotAt(int32_t index, bool grow);
    // Deletes the layout's view without unloading it (the card unloads it itself).
    void dropShownView();

    GameElement* m_content = nullptr;
    Button* m_button = nullptr;
    bool m_loaded = false;
    uint32_t m_drawableHash = 0;
    std::vector<TextSlot> m_slots;
    bool m_ownsButton = false;
    Vector2 m_paintPosition;
};

} // namespace Kesto
