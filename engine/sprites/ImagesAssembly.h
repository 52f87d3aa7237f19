#pragma once
// Image assemblies: the layered kind of drawable. Each element places another drawable at a
// position that may follow the screen size (or stretches it between two screen-relative corners),
// with its own colour, alpha, start delay and per-state child state; named states carry durations
// and transitions. The elements also form a bone hierarchy whose matrices skinned sprites read.

#include "engine/core/math/Matrix23.h"
#include "engine/sprites/Drawable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kesto {

class ImagesAssembly : public Drawable {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    // A named state: how long it may last and what follows it. A state with durationMax 0 or more
    // also serves as a transition from fromState to nextState.
    class State : public Reflective {
        KESTO_REFLECTIVE_CLASS();

    public:
        void reflect(ReflectiveFunctor& functor);

        std::string value;
        int32_t durationMax = 0;
        int32_t fromState = 0;
        int32_t nextState = 0;
    };

    class AssemblyElement : public Reflective {
        KESTO_REFLECTIVE_CLASS();

    public:
        AssemblyElement() = default;
        AssemblyElement(AssemblyElement&&) = default;
        AssemblyElement& operator=(AssemblyElement&&) = default;

        void reflect(ReflectiveFunctor& functor);

        // The element's drawable once its assembly's references are resolved; none before or
        // without one.
        Drawable* getDrawable() const;
        ImagesAssembly* getAssembly() const { return m_assembly; }

        // Placement on the current logical screen (read at each call).
        float resolveX() const;
        float resolveY() const;
        float resolveScaleX() const;
        float resolveScaleY() const;
        // Rotation and shear: none in layout mode.
        float getAngleZ() const { return layoutMode ? 0.0f : anglez; }
        bool isRotatedOrSheared() const { return getAngleZ() != 0.0f || getSkewX() != 0.0f || getSkewY() != 0.0f; }
        // T(resolved position) R(angle) S(resolved scale) and the two shears.
        Matrix23 getLocalMatrix() const;
        // world(parent) x local, cached until the assembly's layout is invalidated.
        Matrix44 getWorldMatrix() const;
        // The bone's skinning matrix against its rest pose (the identity up to rounding).
        Matrix44 getSkinMatrix() const;
        // The element's own box in element-local units (only meaningful with manualBoundingBox).
        AARectangle getManualBoundingBox() const;
        // The element whose world matrix this one's is relative to; -1 when parentBone names none
        // of the assembly's elements or makes the element its own ancestor.
        int32_t getParentIndex() const { return m_parent; }
        bool isWorldMatrixCached() const { return m_worldValid; }
        void invalidateWorldMatrix() { m_worldValid = false; }

        DrawableRef ref{};
        bool layoutMode = false;
        // Layout mode: the two corners, offsets plus fractions of the screen size.
        float layoutX1 = 0.0f, layoutY1 = 0.0f, layoutX2 = 0.0f, layoutY2 = 0.0f;
        float layoutScrW1 = 0.0f, layoutScrH1 = 0.0f, layoutScrW2 = 0.0f, layoutScrH2 = 0.0f;
        // Placement mode.
        float x = 0.0f, y = 0.0f;
        float anglez = 0.0f;              // degrees
        float skewx = 0.0f, skewy = 0.0f; // shear factors times 100
        float scalex = 1.0f, scaley = 1.0f;
        float scrWidthRatio = 0.0f, scrHeightRatio = 0.0f;
        std::string name;
        float alpha = 1.0f, red = 1.0f, green = 1.0f, blue = 1.0f;
        // The child's delay after its element is (re)started; negative: at once, advanced by that.
        int32_t startAt = 0;
        uint16_t stateMin = 0, stateMax = 10;
        int16_t spriteState = 0, spriteStateProgression = 0;
        bool putOnBGPlatform = false, putOnFGPlatform = false;
        bool manualBoundingBox = false;
        bool manualBBRelativePosition = true;
        float boundingBoxX1 = 0.0f, boundingBoxX2 = 0.0f, boundingBoxY1 = 0.0f, boundingBoxY2 = 0.0f;
        float boundingBoxScrW1 = 0.0f, boundingBoxScrH1 = 0.0f, boundingBoxScrW2 = 0.0f, boundingBoxScrH2 = 0.0f;
        int16_t parentBone = -1;
        float boneDeltaAngle = 0.0f, boneLength = 0.0f;
        // The child state for each assembly state index.
        std::vector<int32_t> states;
        float z = 0.0f;
        // Data another system hangs on the element; destroyed with it.
        std::unique_ptr<VirtualReflective> attachment;

    private:
        friend class ImagesAssembly;
        float getSkewX() const { return layoutMode ? 0.0f : skewx; }
        float getSkewY() const { return layoutMode ? 0.0f : skewy; }
        // The rest pose of the bone chain (skinning).
        Matrix44 getRestMatrix() const;

        ImagesAssembly* m_assembly = nullptr;
        int32_t m_parent = -1;
        mutable Matrix44 m_world;
        mutable bool m_worldValid = false;
    };

    ImagesAssembly() = default;
    ~ImagesAssembly() override;

    void load() override;
    void unload() override;
    void reflect(ReflectiveFunctor& functor) override;
    // A view of the assembly; with a factory, named elements are built under their names and
    // manual boxes.
    GameElement* createPlayer(PlayerFactory* factory) override;
    // The same without names and boxes.
    GameElement* createView(PlayerFactory* factory) override;

    // Each element's drawable at its resolved position (no colour, turn or scale).
    void draw(Graphic* graphic) override;
    // True as soon as an element's drawable reports a hit at the point mapped through the
    // element's placement (its world matrix, as painting places it).
    bool hitTest(Graphic* graphic, float x, float y) override;
    // The union of the origin and every element's placed bounds.
    AARectangle getBounds() override;
    bool isEmpty() override;
    int32_t getStateIndex(uint32_t nameHash) override;
    // Resolves the elements' references (once), rebuilds the state names, fills the states left
    // unset from the reserved names and links the bones (a bone cycle is cut, with a message).
    void resolveReferences() override;
    // Drops the references of elements whose drawable leads back to this assembly, with a message.
    void finishReferences() override;
    // Drops every element's cached world matrix.
    void invalidateLayout() override;
    int32_t getPartCount() override { return getElementCount(); }
    Drawable* getPart(int32_t index) override;
    bool dropPart(int32_t index) override;

    // Appends an element built in code, showing drawable; its index.
    int32_t addElement(AssemblyElement element, Drawable* drawable);
    void addState(const char* value, int32_t durationMax = 0, int32_t fromState = 0, int32_t nextState = 0);

    int32_t getElementCount() const { return static_cast<int32_t>(m_elements.size()); }
    // Outside the list: none.
    AssemblyElement* getElement(int32_t index);
    const AssemblyElement* getElement(int32_t index) const;
    int32_t getStateCount() const { return static_cast<int32_t>(m_states.size()); }
    // Outside the list: none.
    const State* getStateAt(int32_t index) const;
    bool isResolved() const { return m_resolved; }

    bool getKeepStateOnStart() const { return m_keepStateOnStart; }
    void setKeepStateOnStart(bool keep) { m_keepStateOnStart = keep; }
    int16_t getDuration() const { return m_duration; }
    void setDuration(int16_t duration) { m_duration = duration; }
    // The delegate element's index when it names an element, else -1.
    int32_t getStateDelegateElement() const;
    void setStateDelegateElement(int16_t index) { m_stateDelegateElement = index; }
    int32_t getStartState() const { return m_startState; }
    int32_t getStopState() const { return m_stopState; }
    int32_t getFinishedState() const { return m_finishedState; }
    void setStates(int32_t start, int32_t stop, int32_t finished) {
        m_startState = start, m_stopState = stop, m_finishedState = finished;
    }

private:
    // Each element's parent index; elements on a parentBone cycle get none (reported when asked).
    void linkBones(bool report);

    bool m_keepStateOnStart = false;
    std::vector<AssemblyElement> m_elements;
    int16_t m_duration = -1;
    int16_t m_stateDelegateElement = -1;
    std::vector<State> m_states;
    std::vector<uint32_t> m_stateHashes;
    int32_t m_startState = -1;
    int32_t m_stopState = -1;
    int32_t m_finishedState = -1;
    bool m_resolved = true; // read elements hold name hashes until references are resolved
};

} // namespace Kesto
