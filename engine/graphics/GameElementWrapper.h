/*
 * Lets one GameElement stand in for another by implementing the same interface around a stored
 * pointer. The pointer and its flag word form a pair that the constructors and setElement fill in
 * together.
 */
#pragma once
// Forwards the game-element operations to one wrapped element (which may be null).

#include "engine/graphics/GameElement.h"

namespace Kesto {

class GameElementWrapper : public GameElement {
public:
    // Separate bits, so both can be held at once: the default constructor stores 1 | 2 = 3.
    enum : uint32_t { kForwardLoad = 1u,
                      kOwnsElement = 2u };

    GameElementWrapper() : m_flags(kForwardLoad | kOwnsElement) {}
    // Takes a caller's element with kForwardLoad alone; kOwnsElement has to be asked for through
    // setElement.
    explicit GameElementWrapper(GameElement* element) : m_element(element), m_flags(kForwardLoad) {}
    ~GameElementWrapper() override;

    // Replaces both values and makes no call on the previous element. Old flags do not carry over:
    // after setElementForwarded a wrapper that held 3 holds 1.
    virtual void setElement(GameElement* element, uint32_t flags) {
        m_element = element;
        m_flags = flags;
    }
    virtual void setElementForwarded(GameElement* element) { setElement(element, kForwardLoad); }
    GameElement* getElement() const { return m_element; }
    uint32_t getFlags() const { return m_flags; }

    void load() override;
    void unload() override;
    void start() override;
    void stop() override;
    void stopNow() override;
    bool isStopped() override;
    bool isFinished() override;
    void setTime(int64_t ms) override;
    int64_t getTime() override;
    void timeHook(int32_t value) override;
    int64_t getDuration() override;
    void loadAndStart() override;
    void stopAndUnload() override;
    int32_t execute(int64_t dt) override;
    void paint(Graphic* graphic) override;
    void setState(int32_t index) override;
    int32_t getState() override;
    void setStateBlended(int32_t index, int32_t blendMs, bool flagA, bool flagB) override;
    int32_t getStateIndex(uint32_t hashedName) override;
    void setStateByName(uint32_t hashedName) override;
    int32_t getPendingState() override;
    GameElement* getSubElement(int32_t index) override;
    void setNestedState(int32_t depth, int32_t index) override;
    AARectangle getBoundingBox() override;

private:
    GameElement* m_element = nullptr;
    uint32_t m_flags = 0;
};

} // namespace Kesto
