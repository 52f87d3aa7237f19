#pragma once
// The platform input manager: turns the shared touch state into touch events every update.

#include "engine/core/input/InputMgr.h"

union SDL_Event;

namespace Kesto {

class IPInputMgr : public InputMgr {
public:
    IPInputMgr() = default;
    ~IPInputMgr() override = default;

    void init() override;
    void close() override {}
    int32_t update(int64_t dtMs) override;
    void reset() override;
    void disableInput() override;
    // Every window-system event passes here first (keys, controllers, text).
    virtual void handleEvent(const SDL_Event& event) { (void)event; }

private:
    int32_t m_x = 0, m_y = 0;
    int32_t m_previousX = 0, m_previousY = 0;
    bool m_down = false;
    bool m_previousDown = false;
};

} // namespace Kesto
