#include "editor/Editor.h"

#include "editor/LayerView.h"

LayerView* Editor::createLayerView(LevelView& levelView, Grid* grid) { return new LayerView(&levelView, grid); }
