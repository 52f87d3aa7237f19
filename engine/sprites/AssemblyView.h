#pragma once
// The view of an image assembly: one child view per element and a small state machine. Entering a
// state tells each element which state its child shows (or whether to stop it), children start
// after their element's delay, a state with a maximum duration leads to its next state, and the
// children are painted through their elements' placement. Inside a bundle with platform lists,
// elements can hand their children up to be drawn behind or in front of the bundle's element.

#include "engine/sprites/Drawable.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kesto {

class ImagesAssembly;

class AssemblyView : public View {
public:
    // The view clock while idle (never started or stopped at once) and while stopping gracefully.
    static constexpr int64_t kIdle = -1;
    static constexpr int64_t kStopping = -2;

    // Takes one use of the assembly and builds the elements' child views (through the factory when
    // one is given; with named set, named elements are built under their names and manual boxes).
    // An element without a drawable has no child.
    AssemblyView(PlayerFactory* factory, ImagesAssembly* assembly, bool named);
    ~AssemblyView() override;
    AssemblyView(const AssemblyView&) = delete;
    AssemblyView& operator=(const AssemblyView&) = delete;

    void load() override;
    void unload() override;
    void start() override;
    void stop() override;
    void stopNow() override;
    bool isStopped() override;
    bool isFinished() override;
    void setTime(int64_t t) override { m_elapsed = t; }
    int64_t getTime() override { return m_elapsed; }
    // 0 when idle or finished, else -1.
    int32_t execute(int64_t dt) override;
    void paint(Graphic* graphic) override;
    void setState(int32_t index) override;
    int32_t getState() override;
    // Through the transition state that leads from the current state to index, when there is one.
    // (Game elements have no request of their own: a delegate child that is no assembly view is
    // simply set to the state.)
    void requestState(int32_t index);
    int32_t getStateIndex(uint32_t nameHash) override;
    // The child view of element index; none outside the elements or without one.
    GameElement* getSubElement(int32_t index) override;
    Drawable* getDrawable() override;

    int64_t getStateTime() const { return m_stateTime; }
    bool isElementStarted(int32_t index) const;
    bool isElementOnPlatform(int32_t index) const;

private:
    struct Record {
        std::unique_ptr<GameElement> child;
        int64_t startTime = -1; // on the view clock; -1 while not started
        bool onPlatform = false;
    };

    // The child of the state delegate element, when it names an element that has one.
    GameElement* getDelegateChild() const;
    // The child state of element index in assembly state s.
    int32_t childState(int32_t index, int32_t s) const;
    // A negative child state: stop, stop at once, leave, or keep running.
    void applyNegative(Record& record, int32_t code);
    // Hands a started element's child to the platform lists it asks for.
    void offerToPlatforms(int32_t index);
    // Advances the elements over d ms from the view time p (the clock is at p + d).
    void updateElements(int64_t p, int64_t d);
    bool isDone();

    std::vector<Record> m_records;
    ImagesAssembly* m_assembly;
    int64_t m_elapsed = kIdle;
    int64_t m_stateTime = 0;
    int64_t m_maxStartAt = 0;
    int32_t m_currentState = -1;
};

} // namespace Kesto
