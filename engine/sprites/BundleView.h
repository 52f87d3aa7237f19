#pragma once
// The view of a drawable bundle: one view per element, of which one (the current state) plays.
// Start enters the start state (or restarts the current one when the bundle keeps its state), a
// graceful stop enters the stop state when there is one, and the view finishes when its element
// does, unless its platform lists still hold pieces to play.

#include "engine/sprites/Drawable.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kesto {

class DrawableBundle;
class PlatformList;

class BundleView : public View {
public:
    // Takes one use of the bundle and builds the element views (through the factory when one is
    // given); an element without a drawable has no view.
    BundleView(PlayerFactory* factory, DrawableBundle* bundle);
    ~BundleView() override;
    BundleView(const BundleView&) = delete;
    BundleView& operator=(const BundleView&) = delete;

    void load() override;
    void unload() override;
    void start() override;
    void stop() override;
    void stopNow() override;
    bool isStopped() override;
    bool isFinished() override;
    void setTime(int64_t t) override;
    // The current element view's time, -1 when none is current.
    int64_t getTime() override;
    int32_t execute(int64_t dt) override;
    void paint(Graphic* graphic) override;
    // Plays element index; an index outside the elements (or the finished state) stops the view.
    void setState(int32_t index) override;
    int32_t getState() override { return m_current; }
    int32_t getStateIndex(uint32_t nameHash) override;
    // Depth 0: this view's state; deeper: the state of the bundle playing as the current element.
    void setNestedState(int32_t depth, int32_t index) override;
    // The current element view's bounds (element 0's when none is current; empty without one).
    AARectangle getBoundingBox() override;
    Drawable* getDrawable() override;

    // The current element view; none when no element is current or it has no view.
    GameElement* getCurrentElementView() const;
    GameElement* getElementView(int32_t index) const;
    PlatformList* getBackgroundList() const { return m_background.get(); }
    PlatformList* getForegroundList() const { return m_foreground.get(); }

private:
    void pushLists();
    void popLists();

    std::vector<std::unique_ptr<GameElement>> m_views;
    DrawableBundle* m_bundle;
    int32_t m_current = -1;
    bool m_stopped = true;
    std::unique_ptr<PlatformList> m_background;
    std::unique_ptr<PlatformList> m_foreground;
};

} // namespace Kesto
