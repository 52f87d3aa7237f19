#pragma once
// The controller focus view of the game's buttons: the button's content drawn as usual with the
// drawable "controler_set" (a highlight frame) on top. The frame's view is this effect's own; the
// content is loaded and started by the button, so load, unload, start and the stops reach the
// frame only. Without that drawable in the repository only the content is drawn, and the effect
// counts as finished once stopped.

#include "engine/sprites/ElementEffects.h"

#include <cstdint>

// The hashed name of the frame's drawable, "controler_set".
extern const uint32_t focusOverlayHash;

class GameFocusFX : public Kesto::GameElementFX {
public:
    GameFocusFX();
    ~GameFocusFX() override;

    void load() override;
    void unload() override;
    void start() override;
    void stop() override;
    void stopNow() override;
    // The frame's finished test; without a frame, whether this effect has been stopped.
    bool isFinished() override;
    // 0 once finished; otherwise the frame advances, then the content (-1 with nothing wrapped).
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override;

    Kesto::GameElement* getOverlay() const { return m_overlay; }

private:
    Kesto::GameElement* m_overlay = nullptr;
};
