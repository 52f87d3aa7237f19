/*
 * Fills, stores and edits one camera zone with a transition duration, leaving the boxes and the
 * scale to the shared zone helpers and handling only the duration itself.
 */
#include "game/presentation/CameraScaleModifierCpt.h"

#include "engine/reflection/JReflect.h"

using namespace Kesto;

void CameraScaleModifierCpt::reset() {
    transitionDuration = 1000;
    resetZone();
}

void CameraScaleModifierCpt::reflect(JReflect& visitor) {
    CameraZoneJson::reflect(visitor, *this);
    visitor.reflect(&transitionDuration, "transitionDuration");
}

int32_t CameraScaleModifierCpt::drawDebug(uint32_t options) {
    (void)options;
    if (!DebugUiFieldSink::available()) return 0;
    DebugUiFieldSink sink;
    return drawDebug(sink);
}

int32_t CameraScaleModifierCpt::drawDebug(PanelFieldSink& sink) {
    // The results are joined with |=, which does not short-circuit, so the later fields are still
    // drawn in a frame where an earlier one changed.
    bool changed = CameraZonePanel::drawBox(sink, "Bounding box IN width", "Bounding box IN height", inBox);
    changed |= CameraZonePanel::drawBox(sink, "Bounding box OUT width", "Bounding box OUT height", outBox);
    // At most 8 times the default 51, so dragging stops at a stored 408.
    changed |= CameraZonePanel::drawScale(sink, wantedScale, 8.0f);
    changed |= sink.dragInt("transition duration", &transitionDuration, "%d");
    return changed ? 1 : 0;
}
