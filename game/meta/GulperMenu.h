#pragma once
// The title character shown in a menu: one of the four colours, or its bot, dressed in a skin
// costume.

#include "game/meta/MenuObject3D.h"

#include <cstdint>
#include <string>

class GulperMenu : public MenuObject3D {
public:
    // A model number outside 1-4 shows the normal model 1 (never a bot).
    GulperMenu(int32_t modelNumber, bool bot);

    // "assets3d/gulpers/gulperN/gulperN_menu.3da.lua", or ".../gulpbotN_menu.3da.lua" for a bot.
    static std::string getModelPath(int32_t modelNumber, bool bot);

    void setVisible(bool visible) override { showAssembly(visible); }
    // Only while visible.
    void paint(Kesto::Graphic* graphic) override;

    int32_t getModelNumber() const override { return m_modelNumber; }
    bool isBot() const override { return m_bot; }

private:
    int32_t m_modelNumber;
    bool m_bot;
};
