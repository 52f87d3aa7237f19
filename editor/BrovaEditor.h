#pragma once
// The game's level editor: the editor with the game's own keys. On the keyboard, the key of code
// kRotateLeftKey just pressed turns every selected cell content that has a transform by -90 degrees,
// kRotateRightKey by +90 (the first wins when both are pressed in one frame; a held key does not
// repeat). Each turn refreshes the cell's snapshot, and the level takes one undo snapshot.

#include "editor/Editor.h"

class BrovaEditor : public Editor {
public:
    static constexpr int32_t kRotateLeftKey = 89;
    static constexpr int32_t kRotateRightKey = 90;

    BrovaEditor() = default;
    ~BrovaEditor() override = default;

    // The editor the program gives the meta state.
    static std::unique_ptr<MetaEditor> create();

    void update() override;
    // A plain layer view: shown, no cell hovered.
    LayerView* createLayerView(LevelView& levelView, Grid* grid) override;

    // Adds degrees to the orientation of every content with a transform in the current view's
    // active selection, on its current layer; then one undo snapshot. False when no view is current
    // or its selection is not active.
    bool rotateSelection(float degrees);
};
