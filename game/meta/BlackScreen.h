#pragma once
// A black screen between two views; finished once stopped.

#include "game/meta/MetaMenu.h"

class BlackScreen : public MetaMenu {
public:
    BlackScreen() : MetaMenu("BlackScreen") {}
    void start() override;
    void stop() override;
    bool isStopped() override { return m_stopped; }
    bool isFinished() override { return m_stopped; }

private:
    bool m_stopped = true;
};
