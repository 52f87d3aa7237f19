#pragma once
// Drawable bundles: named alternatives, each naming another drawable, of which one plays at a
// time (a button's idle, pressed and locked looks). Three elements can be designated, or found by
// the reserved names "start", "stop" and "finished", as the state entered on start, the state
// entered on a graceful stop and the state that means finished. Views of a bundle with a
// decorations platform keep two platform lists for the pieces nested assemblies hand up.

#include "engine/sprites/Drawable.h"

#include <cstdint>
#include <vector>

namespace Kesto {

class DrawableBundle : public Drawable {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    // The element count is 16-bit: longer lists are refused at read.
    static constexpr int32_t kMaxElements = 65535;

    class BundleElement : public Reflective {
        KESTO_REFLECTIVE_CLASS();

    public:
        void reflect(ReflectiveFunctor& functor);

        uint32_t name = 0; // the state name, hashed
        DrawableRef drawable{};
    };

    DrawableBundle() = default;
    ~DrawableBundle() override;

    void load() override;
    void unload() override;
    void reflect(ReflectiveFunctor& functor) override;
    GameElement* createPlayer(PlayerFactory* factory) override;
    GameElement* createView(PlayerFactory* factory) override { return createPlayer(factory); }

    // Answered by element 0's drawable (nothing, false, empty and true without one).
    void draw(Graphic* graphic) override;
    bool hitTest(Graphic* graphic, float x, float y) override;
    AARectangle getBounds() override;
    bool isEmpty() override;
    // The first element of that name, -1 when none has it.
    int32_t getStateIndex(uint32_t nameHash) override;
    // Resolves the elements' references (once), then fills the states left at -1 from the
    // reserved names; the start state is 0 when still unset.
    void resolveReferences() override;
    // Drops the references of elements whose drawable leads back to this bundle, with a message.
    void finishReferences() override;
    int32_t getPartCount() override { return getElementCount(); }
    Drawable* getPart(int32_t index) override { return getElementDrawable(index); }
    bool dropPart(int32_t index) override;

    int32_t getElementCount() const { return static_cast<int32_t>(m_elements.size()); }
    // The element's drawable once references are resolved; none before, for an element without
    // one, or outside the list.
    Drawable* getElementDrawable(int32_t index) const;
    uint32_t getElementName(int32_t index) const;
    // Appends an element built in code; false when the list is full.
    bool addElement(uint32_t nameHash, Drawable* drawable);

    bool getKeepStateOnStart() const { return m_keepStateOnStart; }
    void setKeepStateOnStart(bool keep) { m_keepStateOnStart = keep; }
    bool hasDecorationsPlatform() const { return m_decorationsPlatform; }
    void setDecorationsPlatform(bool platform) { m_decorationsPlatform = platform; }
    int32_t getStartState() const { return m_startState; }
    int32_t getStopState() const { return m_stopState; }
    int32_t getFinishedState() const { return m_finishedState; }
    void setStates(int32_t start, int32_t stop, int32_t finished) {
        m_startState = start, m_stopState = stop, m_finishedState = finished;
    }

private:
    bool m_keepStateOnStart = false;
    std::vector<BundleElement> m_elements;
    bool m_decorationsPlatform = false;
    int32_t m_startState = -1;
    int32_t m_stopState = -1;
    int32_t m_finishedState = -1;
    bool m_resolved = true; // read elements hold name hashes until references are resolved
};

} // namespace Kesto
