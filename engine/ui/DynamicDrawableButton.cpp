/*
 * Builds a layout drawable into a touchable card. attachButton starts the build, during which the
 * factory calls createElement for the named parts; that fills the text slots and may set m_button.
 * The slots outlive any one layout view, which is what lets rebuild swap the view underneath them.
 * m_content is the layout's view, while the wrapper part holds either that view or the card's own
 * button around it. Text is laid out at load, once the boxes are known.
 */
#include "engine/ui/DynamicDrawableButton.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/graphics/Graphic.h"
#include "engine/text/TextView.h"
#include "engine/ui/Button.h"

#include <cstring>

namespace Kesto {

const uint32_t buttonElementHash = djb2Hash("button");

namespace {

// Lets the hashed-name database name the element in messages.
const HashedName kButtonElementName("button");

// A layout's handle on an element it does not own (nor load: its owner does).
GameElementWrapper* borrowed(GameElement* element) {
    auto* wrapper = new GameElementWrapper(element);
    wrapper->setElement(element, 0);
    return wrapper;
}

// The number after "text": decimal, negative taken as 0, none as 0; -1 when it exceeds the cap.
int64_t textNumber(const char* digits) {
    bool negative = false;
    if (*digits == '-' || *digits == '+') negative = *digits++ == '-';
    int64_t value = 0;
    for (; *digits >= '0' && *digits <= '9'; ++digits) {
        value = value * 10 + (*digits - '0');
        // Testing after each digit keeps value below 64 before the next multiplication, so a long
        // number cannot overflow: "text640" stops at 64 and gives -1. Reading ends at the first
        // non-digit, so "text12b" gives 12.
        if (value >= DynamicDrawableButton::kMaxTextSlots) return negative ? 0 : -1;
    }
    return negative ? 0 : value;
}

} // namespace

DynamicDrawableButton::DynamicDrawableButton() = default;

DynamicDrawableButton::~DynamicDrawableButton() {
    // Unloaded once, whatever was loaded; a card never loaded (or already unloaded) unloads
    // nothing.
    if (m_loaded) unload();
    GameElement* shown = getShownElement();
    // An owned button gives back its use of the layout's view before the view goes; the view,
    // with the wrappers in it, goes before the text views they point to.
    GameElementWrapper::setElement(shown, kForwardLoad);
    // A button made for a "button" element is not deleted here, because it goes with the layout's
    // view in dropShownView.
    if (m_ownsButton) delete m_button;
    m_button = nullptr;
    // This also leaves the wrapper part empty, so the base destructor finds nothing left to
    // delete.
    dropShownView();
    m_slots.clear();
}

void DynamicDrawableButton::attachButton(uint32_t drawableNameHash, ButtonListener* listener) {
    m_drawableHash = drawableNameHash;
    // Building the view runs createElement, so m_button is already set afterwards if the layout
    // has a "button" element. That is why it is tested only below.
    setDrawable(drawableNameHash);
    m_content = getShownElement();
    if (m_button) {
        m_ownsButton = false;
    } else {
        m_button = new Button(m_content);
        // Only the wrapped element changes: the button now receives the forwarded calls, while
        // getShownElement still returns the layout's view.
        setElementForwarded(m_button);
        m_ownsButton = true;
    }
    m_button->setListener(listener);
}

void DynamicDrawableButton::dropShownView() {
    if (GameElement* shown = takeShownElement()) {
        shown->stop();
        delete shown;
    }
}

void DynamicDrawableButton::rebuild() {
    if (!m_content) return;
    const bool wasLoaded = m_loaded;
    // Must come before the view is replaced, since unload works on the current m_content and the
    // current wrapped element.
    if (wasLoaded) unload();
    ButtonListener* listener = m_button ? m_button->getListener() : nullptr;
    if (m_ownsButton) {
        // The button lets go of the old view, which the wrapper part shows while it is replaced.
        m_button->setDrawable(nullptr);
        GameElementWrapper::setElement(m_content, kForwardLoad);
    } else {
        // The layout's own button goes with the old view.
        m_button = nullptr;
    }
    // The old view is unloaded already (or never was): it is only stopped and deleted.
    dropShownView();
    // createElement runs again here. It finds the text views still in their slots and refreshes
    // their boxes; with m_button null it makes a new button for the new view.
    setDrawable(m_drawableHash);
    m_content = getShownElement();
    if (m_ownsButton) {
        m_button->setDrawable(m_content);
        setElementForwarded(m_button);
    }
    if (m_button) m_button->setListener(listener);
    // Loading lays the texts out again, in the boxes of the new view.
    if (wasLoaded) load();
}

DynamicDrawableButton::TextSlot* DynamicDrawableButton::slotAt(int32_t index, bool grow) {
    if (index < 0 || index >= kMaxTextSlots) return nullptr;
    if (static_cast<size_t>(index) >= m_slots.size()) {
        if (!grow) return nullptr;
        // Growing to index 5 from two slots makes six, and those in between have no view yet.
        // Growth can move the slots, so a TextSlot pointer must not be kept across it. The text
        // views stay at their addresses, which keeps the layout's wrappers valid.
        m_slots.resize(static_cast<size_t>(index) + 1);
    }
    return &m_slots[static_cast<size_t>(index)];
}

const DynamicDrawableButton::TextSlot* DynamicDrawableButton::getTextSlot(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < m_slots.size() ? &m_slots[static_cast<size_t>(index)] : nullptr;
}

TextView* DynamicDrawableButton::getTextView(int32_t index) const {
    const TextSlot* slot = getTextSlot(index);
    return slot ? slot->view.get() : nullptr;
}

void DynamicDrawableButton::setTextSlotName(int32_t index, uint32_t nameHash) {
    if (TextSlot* slot = slotAt(index, true)) slot->nameHash = nameHash;
    else logMessage("DynamicDrawableButton: no text slot %d (at most %d)\n", index, kMaxTextSlots);
}

TextView* DynamicDrawableButton::setTextStyle(int32_t index, uint32_t fontId, int32_t flags, int32_t layoutMode,
                                              int32_t size) {
    TextSlot* slot = slotAt(index, false);
    if (!slot || !slot->view) return nullptr;
    slot->layoutMode = layoutMode;
    slot->flags = flags;
    slot->size = size;
    slot->view->setFont(fontId);
    // Before loading, the style is only stored; load applies it to the text view.
    if (m_loaded) layoutText(*slot);
    return slot->view.get();
}

Vector2 DynamicDrawableButton::anchorFor(const AARectangle& box, int32_t flags) {
    if (flags == 0x40) return Vector2(0.0f, 0.0f);
    // Each axis masks out the other's bits and then compares for equality. Flags 4 | 8 leave 4 for
    // x and 8 for y, so a box from 0 to 100 by 0 to 40 anchors at (50, 20). A combination that
    // matches no case, such as 1 | 4 for x, leaves that coordinate at 0 rather than at the box's
    // edge.
    const int32_t hx = flags & ~(2 | 8 | 0x10 | 0x40);
    const int32_t hy = flags & ~(1 | 4 | 0x10 | 0x20 | 0x40);
    float x = 0.0f, y = 0.0f;
    if (hx == 4) x = (box.minX + box.maxX) * 0.5f;
    else if (hx == 1) x = box.maxX;
    else if (hx == 0) x = box.minX;
    if (hy == 8) y = (box.minY + box.maxY) * 0.5f;
    else if (hy == 2) y = box.maxY;
    else if (hy == 0) y = box.minY;
    return Vector2(x, y);
}

void DynamicDrawableButton::layoutText(TextSlot& slot) {
    const Vector2 anchor = anchorFor(slot.box, slot.flags);
    slot.view->setFlags(static_cast<uint32_t>(slot.flags));
    slot.view->setAnchor(anchor.x, anchor.y);
    slot.view->setLayout(slot.layoutMode, slot.size, slot.box);
}

int32_t DynamicDrawableButton::slotFor(uint32_t elementNameHash) const {
    for (size_t i = 0; i < m_slots.size(); ++i) {
        // A name set with setTextSlotName wins over the "textN" form, and the lowest matching slot
        // is taken. A hash of 0 marks a slot without a name of its own.
        if (m_slots[i].nameHash != 0 && m_slots[i].nameHash == elementNameHash) return static_cast<int32_t>(i);
    }
    const char* name = m_names.empty() ? "" : m_names.back().c_str();
    if (std::strncmp(name, "text", 4) != 0) return -1;
    const int64_t number = textNumber(name + 4);
    if (number < 0) {
        logMessage("DynamicDrawableButton: element \"%s\" gets no text slot (at most %d)\n", name, kMaxTextSlots);
        return -1;
    }
    return static_cast<int32_t>(number);
}

void DynamicDrawableButton::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    (void)drawable;
    // slotFor gives -1 for a part that is no text, and slotAt turns that into null, so such parts
    // pass through with out untouched.
    if (TextSlot* slot = slotAt(slotFor(elementNameHash), true)) {
        // A view kept from an earlier build is reused with its string and font; the layout gets
        // just a new wrapper.
        if (!slot->view) slot->view = std::make_unique<TextView>();
        out = borrowed(slot->view.get());
        if (hasBounds()) {
            slot->box = getBounds();
            slot->view->setBoxFrom(slot->box);
        }
    }
    if (elementNameHash == buttonElementHash) {
        // A slot may itself be named "button". Only the wrapper made above is deleted; the text
        // view stays with its slot.
        if (out) delete out;
        if (m_button) {
            // A further "button" element shows the same button through a wrapper, so the button is
            // not handed to two owners.
            out = borrowed(m_button);
        } else {
            m_button = new Button();
            out = m_button;
        }
    }
}

void DynamicDrawableButton::load() {
    if (!m_content) return;
    GameElementWrapper::load();
    m_content->load();
    m_loaded = true;
    // The layout's wrappers do not forward loading, so the card loads the text views itself, each
    // one after its layout is set.
    for (TextSlot& slot : m_slots) {
        if (!slot.view) continue;
        layoutText(slot);
        slot.view->load();
    }
}

void DynamicDrawableButton::unload() {
    if (!m_content) return;
    // Runs in the reverse order of load, matching each of its calls with one unload.
    for (TextSlot& slot : m_slots) {
        if (slot.view) slot.view->unload();
    }
    m_content->unload();
    GameElementWrapper::unload();
    m_loaded = false;
}

void DynamicDrawableButton::paint(Graphic* graphic) {
    if (!m_content || !graphic) return;
    const Matrix44 matrix = graphic->getMatrix();
    // Read before the content paints, from the translation column of the matrix.
    m_paintPosition = Vector2(matrix.at(0, 3), matrix.at(1, 3));
    GameElementWrapper::paint(graphic);
}

} // namespace Kesto
