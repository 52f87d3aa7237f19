#pragma once
// What a menu puts into its own views to stand for the shared menu background: starting and
// stopping it only shows and hides it; the background itself belongs to the meta state, which
// runs and paints it.

#include "engine/graphics/GameElement.h"

class BGMenuWrapper : public Kesto::GameElement {
public:
    // Bound to the meta state's background (none without a meta state).
    BGMenuWrapper();

    void load() override {}
    void unload() override {}
    void start() override {
        setActive(true);
        setVisible(true);
    }
    void stop() override {
        setActive(false);
        setVisible(false);
    }
    int32_t execute(int64_t dt) override {
        (void)dt;
        return -1;
    }
    void paint(Kesto::Graphic* graphic) override { (void)graphic; }

    Kesto::GameElement* getBackground() const { return m_background; }

private:
    Kesto::GameElement* m_background = nullptr; // not owned
};
