#pragma once
// The start-up logos: the view of the drawable "logos". It has nothing more to show, so it is
// finished as soon as it starts.

#include "game/meta/MetaMenu.h"

class LogosMenu : public MetaMenu {
public:
    LogosMenu();
    void start() override;
    bool isFinished() override { return m_finished; }
};
