#pragma once
// A wrapper that holds its element in one chosen state: while a kept state index is set, state
// changes from outside are ignored and every start shows the kept state again, so a state chosen
// once survives restarts of the layout around it. The element is not owned; loads are forwarded.

#include "engine/graphics/GameElementWrapper.h"

#include <cstdint>

class KeepStateGameElementWrapper : public Kesto::GameElementWrapper {
public:
    explicit KeepStateGameElementWrapper(Kesto::GameElement* element) : GameElementWrapper(element) {}

    // The element starts, then shows the kept state when there is one.
    void start() override;
    // Forwarded only while no state is kept.
    void setState(int32_t index) override;

    // The index of a state of the element; negative: none kept.
    int32_t keptState = -1;
};
