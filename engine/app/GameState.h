#pragma once
// A game element that the application runs as its current state.

#include "engine/graphics/GameElement.h"

namespace Kesto {

class GameState : public GameElement {
public:
    GameState() = default;
    ~GameState() override = default;

    void load() override;
    void unload() override;
    std::string getDebugName() const override;
    void start() override;
    void stop() override;
    void setTime(int64_t ms) override { m_time = ms; }
    int64_t getTime() override { return m_time; }
    int32_t execute(int64_t dt) override;
    void paint(Graphic* graphic) override { paintState(graphic); }

    virtual int32_t update(int64_t dt);
    virtual void render();
    virtual void paintState(Graphic* graphic);
    virtual void stateHook() {}
    virtual void onPause() {}
    virtual void onResume() {}
    virtual bool isReady() { return true; }

    GameElement* getRootElement() const { return m_root; }
    void setRootElement(GameElement* root) { m_root = root; }
    // The index of the state to go to next; -1 stays.
    void requestNextState(int16_t index) { m_nextState = index; }
    int16_t getRequestedNextState() const { return m_nextState; }

protected:
    GameElement* m_root = nullptr;
    int64_t m_time = 0;
    int16_t m_nextState = -1;
};

} // namespace Kesto
