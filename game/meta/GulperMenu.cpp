/*
 * Picks a menu model file from a number and a bot flag, and paints it only while visible.
 */
#include "game/meta/GulperMenu.h"

namespace {
bool isModel(int32_t modelNumber) { return modelNumber >= 1 && modelNumber <= 4; }
} // namespace

GulperMenu::GulperMenu(int32_t modelNumber, bool bot)
    : MenuObject3D(getModelPath(modelNumber, bot)), m_modelNumber(isModel(modelNumber) ? modelNumber : 1),
      m_bot(bot && isModel(modelNumber)) {}

// Model 3 gives "gulper3/gulper3_menu.3da.lua", or "gulper3/gulpbot3_menu.3da.lua" for a bot. The
// constructor applies the same range check, so its stored number and flag match the path.
std::string GulperMenu::getModelPath(int32_t modelNumber, bool bot) {
    if (!isModel(modelNumber)) return "assets3d/gulpers/gulper1/gulper1_menu.3da.lua";
    const std::string n = std::to_string(modelNumber);
    return "assets3d/gulpers/gulper" + n + (bot ? "/gulpbot" : "/gulper") + n + "_menu.3da.lua";
}

void GulperMenu::paint(Kesto::Graphic* graphic) {
    if (isVisible()) MenuObject3D::paint(graphic);
}
