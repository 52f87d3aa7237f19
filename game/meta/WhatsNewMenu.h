#pragma once
// What is new in this version. Until its pages come, starting it brings the progression up to the
// current version, saves it and finishes; the meta state writes the state to go to next.

#include "game/meta/MetaMenu.h"

class WhatsNewMenu : public MetaMenu {
public:
    WhatsNewMenu() : MetaMenu("WhatsNewMenu") {}
    void start() override;
};
