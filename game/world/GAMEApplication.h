#pragma once
// The game's application object: the game-state factory and the game's start-up.

#include "platform/IPApplication.h"

class GAMEApplication : public Kesto::IPApplication {
public:
    GAMEApplication();
    ~GAMEApplication() override;

    void init() override;
    int32_t update(int64_t dt) override;
    Kesto::GameState* createState(int32_t kind) override;
    void pause() override;
    void resume() override;
    void terminate() override;
    void onResolutionChange(int32_t screenIndex) override;
    void close() override;
    const char* getName() const override { return "GULPER : Mazebash"; }
};
