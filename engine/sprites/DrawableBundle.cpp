/*
 * Keeps a list of state names, each with a reference to another drawable, and passes itself to a
 * BundleView to play them. An element's reference is a union: reading leaves a name hash in it,
 * resolveReferences turns that into a pointer, and m_resolved tells for the whole list which of
 * the two is there. The order is therefore reflect, resolveReferences, then finishReferences to
 * cut cycles, and only then loading, drawing or creating views. Direct questions such as bounds or
 * hit tests go to element 0, whatever state a view is playing.
 */
#include "engine/sprites/DrawableBundle.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/sprites/BundleView.h"
#include "engine/sprites/DrawableGraph.h"

#include <string>

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(DrawableBundle, "Kesto::DrawableBundle", &Drawable::classDesc())
KESTO_DEFINE_CLASS_DESC(DrawableBundle::BundleElement, "Kesto::DrawableBundle::BundleElement", nullptr)

void DrawableBundle::BundleElement::reflect(ReflectiveFunctor& f) {
    reflectDrawableRef(f, drawable, "ref");
    if (f.isReading()) {
        std::string text;
        reflectField(f, text, "name");
        name = djb2Hash(text.c_str());
        registerHashedName(name, text.c_str());
    } else {
        // Only the hash is kept, so writing looks the text up again and the data carries a
        // readable name.
        std::string text = lookupHashedName(name);
        reflectField(f, text, "name");
    }
}

DrawableBundle::~DrawableBundle() = default;

void DrawableBundle::reflect(ReflectiveFunctor& f) {
    // A newly read list starts from empty elements.
    if (f.isReading()) m_elements.clear();
    reflectField(f, m_keepStateOnStart, "keepStateOnStart");
    reflectField(f, m_elements, "elements");
    reflectField(f, m_decorationsPlatform, "decorationsPlatform");
    reflectField(f, m_startState, "startState");
    reflectField(f, m_stopState, "stopState");
    reflectField(f, m_finishedState, "finishedState");
    if (!f.isReading()) return;
    if (getElementCount() > kMaxElements) {
        printText("Drawable \"%s\": %d bundle elements are more than %d; the elements are refused\n",
                  getDrawableBeingRead(), getElementCount(), kMaxElements);
        m_elements.clear();
        m_elements.shrink_to_fit();
    }
    // Freshly read elements hold hashes, so the list counts as unresolved; an empty list has
    // nothing to convert.
    m_resolved = m_elements.empty();
}

bool DrawableBundle::addElement(uint32_t nameHash, Drawable* drawable) {
    if (getElementCount() >= kMaxElements) return false;
    // One flag covers the whole list, so earlier hashes must become pointers before a pointer is
    // appended; otherwise a later resolve would take the new pointer for a hash.
    if (!m_resolved) resolveReferences();
    BundleElement element;
    element.name = nameHash;
    element.drawable.drawable = drawable;
    m_elements.push_back(element);
    return true;
}

Drawable* DrawableBundle::getElementDrawable(int32_t index) const {
    if (!m_resolved || index < 0 || index >= getElementCount()) return nullptr;
    return m_elements[static_cast<size_t>(index)].drawable.drawable;
}

uint32_t DrawableBundle::getElementName(int32_t index) const {
    if (index < 0 || index >= getElementCount()) return 0;
    return m_elements[static_cast<size_t>(index)].name;
}

void DrawableBundle::load() {
    for (int32_t i = 0; i < getElementCount(); ++i) Resource::loadIfManaged(getElementDrawable(i));
}

void DrawableBundle::unload() {
    for (int32_t i = 0; i < getElementCount(); ++i) Resource::releaseIfManaged(getElementDrawable(i));
}

GameElement* DrawableBundle::createPlayer(PlayerFactory* factory) { return new BundleView(factory, this); }

void DrawableBundle::draw(Graphic* graphic) {
    if (Drawable* first = getElementDrawable(0)) first->draw(graphic);
}

bool DrawableBundle::hitTest(Graphic* graphic, float x, float y) {
    Drawable* first = getElementDrawable(0);
    return first && first->hitTest(graphic, x, y);
}

AARectangle DrawableBundle::getBounds() {
    Drawable* first = getElementDrawable(0);
    return first ? first->getBounds() : AARectangle();
}

bool DrawableBundle::isEmpty() {
    Drawable* first = getElementDrawable(0);
    return first ? first->isEmpty() : true;
}

int32_t DrawableBundle::getStateIndex(uint32_t nameHash) {
    for (int32_t i = 0; i < getElementCount(); ++i)
        if (m_elements[static_cast<size_t>(i)].name == nameHash) return i;
    return -1;
}

void DrawableBundle::resolveReferences() {
    if (!m_resolved) {
        for (BundleElement& element : m_elements) resolveDrawableRef(element.drawable);
        m_resolved = true;
    }
    // The reserved names fill only the states the data left unset.
    for (int32_t j = 0; j < getElementCount(); ++j) {
        // The first match wins, since a filled state is no longer negative. With all states at -1,
        // the names idle, start, finished give start 1 and finished 2, while stop stays -1.
        const uint32_t name = m_elements[static_cast<size_t>(j)].name;
        if (name == kStateStart && m_startState < 0)
            m_startState = j;
        else if (name == kStateStop && m_stopState < 0)
            m_stopState = j;
        else if (name == kStateFinished && m_finishedState < 0)
            m_finishedState = j;
    }
    // This waits until after the loop, because a 0 set earlier would keep an element named start
    // from being chosen.
    if (m_startState < 0) m_startState = 0;
}

bool DrawableBundle::dropPart(int32_t index) {
    // Before resolution the slot holds a hash rather than a pointer, so there is no part to cut
    // yet.
    if (!m_resolved || index < 0 || index >= getElementCount()) return false;
    m_elements[static_cast<size_t>(index)].drawable.drawable = nullptr;
    return true;
}

void DrawableBundle::finishReferences() {
    if (!m_resolved) return;
    for (int32_t j = 0; j < getElementCount(); ++j) {
        DrawableRef& ref = m_elements[static_cast<size_t>(j)].drawable;
        if (!ref.drawable || !partLeadsBack(this, ref.drawable)) continue;
        printText("Drawable \"%s\": element %d (\"%s\") leads back to the bundle itself; the element shows nothing\n",
                  getName().c_str(), j, ref.drawable->getName().c_str());
        // The cut must follow a true answer: partLeadsBack may have marked the component stale,
        // and its next answer is worked out from the parts that remain.
        ref.drawable = nullptr;
    }
}

} // namespace Kesto
