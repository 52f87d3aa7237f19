#pragma once
// The rules pages. Until its pages come, starting it says the player is ready. The meta state
// writes the state to return to and whether the pages are read for the first time.

#include "game/meta/MetaMenu.h"

class TutorialMenu : public MetaMenu {
public:
    TutorialMenu() : MetaMenu("TutorialMenu") {}
    void start() override;
    void setFirstTime(bool firstTime) { m_firstTime = firstTime; }
};
