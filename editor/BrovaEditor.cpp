/*
 * Turns key presses into quarter turns of the selected cells. Each update compares two input
 * states for the two rotation keys and passes the angle to rotateSelection, which changes the
 * transforms on the current layer, saves those cells to their editor snapshots and then has the
 * level view record an undo step.
 */
#include "editor/BrovaEditor.h"

#include "editor/LayerView.h"
#include "editor/LevelView.h"
#include "engine/ecs/Entity.h"
#include "engine/input/InputCodes.h"
#include "engine/input/InputMgr.h"
#include "game/level/Grid.h"
#include "game/level/LevelCells.h"
#include "game/world/WorldComponents.h"

#include <algorithm>

using namespace Kesto;

namespace {

// True on the edge alone, down now and not down before, so a held key gives one turn.
bool justPressed(InputMgr& input, int32_t code) {
    return input.isButtonDown(InputDevice::kKeyboard, code) && !input.wasButtonDown(InputDevice::kKeyboard, code);
}

} // namespace

std::unique_ptr<MetaEditor> BrovaEditor::create() { return std::make_unique<BrovaEditor>(); }

void BrovaEditor::update() {
    InputMgr* input = InputMgr::getSingleton();
    if (!input) return;
    if (justPressed(*input, kRotateLeftKey)) {
        rotateSelection(-90.0f);
    } else if (justPressed(*input, kRotateRightKey)) {
        rotateSelection(90.0f);
    }
}

LayerView* BrovaEditor::createLayerView(LevelView& levelView, Grid* grid) { return new LayerView(&levelView, grid); }

bool BrovaEditor::rotateSelection(float degrees) {
    LevelView* view = getCurrentLevelView();
    if (!view || !view->getSelection().active) return false;
    const CellSelection& selection = view->getSelection();
    if (Grid* layer = view->getCurrentLayer()) {
        // A drag may run either way, so the corners are ordered, then clipped to the layer:
        // start.x 7 and end.x -2 give columns 0 to 7 on a layer at least 8 wide. A rectangle
        // wholly outside leaves a lower bound above its upper one, and the loops do nothing.
        const int32_t x0 = std::max(std::min(selection.start.x, selection.end.x), 0);
        const int32_t y0 = std::max(std::min(selection.start.y, selection.end.y), 0);
        const int32_t x1 = std::min(std::max(selection.start.x, selection.end.x), layer->getWidth() - 1);
        const int32_t y1 = std::min(std::max(selection.start.y, selection.end.y), layer->getHeight() - 1);
        for (int32_t row = y0; row <= y1; ++row) {
            for (int32_t column = x0; column <= x1; ++column) {
                Entity* cell = layer->getEntity(column, row);
                auto* transform = cell ? cell->getComponent<TransformCpt>() : nullptr;
                if (!transform) continue;
                // Angles add up without wrapping: four right turns from 0 leave 360.
                transform->orientation += degrees;
                LevelCells::saveEntityToEditorSnapshot(cell);
            }
        }
    }
    view->pushUndoSnapshot();
    return true;
}
