#pragma once
// A black screen over the whole device screen, shown in the waits that show nothing. Start and
// stop are those of every element (active and visible, or neither); it is finished once stopped.

#include "game/meta/MetaMenu.h"

class BlackScreen : public MetaMenu {
public:
    BlackScreen() : MetaMenu("BlackScreen") {}
    void start() override;
    void stop() override;
    int32_t execute(int64_t dt) override {
        (void)dt;
        return -1;
    }
    // One black rectangle of the screen's size, the alpha left as it is. The menus are painted
    // about the middle of the screen, so the rectangle starts half a screen up and left.
    void paint(Kesto::Graphic* graphic) override;
};
