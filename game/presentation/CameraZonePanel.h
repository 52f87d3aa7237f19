#pragma once
// The camera-zone fields shared by the camera modifier components: an inner and an outer box, a
// wanted zoom and transition durations. The level editor draws and edits them; play does not act
// on them. Their debug panel is drawn through a field sink: the debug UI's, or a test's.

#include "engine/core/math/AARectangle.h"

#include <cstdint>

namespace Kesto {
class Graphic;
}

// The fields of a debug panel, each answering whether the user changed the value.
class PanelFieldSink {
public:
    virtual ~PanelFieldSink() = default;
    virtual bool dragFloat(const char* label, float* value, float speed, float min, float max, const char* format) = 0;
    virtual bool dragInt(const char* label, int32_t* value, const char* format) = 0;
    virtual void text(const char* text) = 0;
};

// The debug UI's fields (nothing is drawn or changed without a debug-UI context).
class DebugUiFieldSink : public PanelFieldSink {
public:
    // Whether a debug-UI context exists to draw into.
    static bool available();
    bool dragFloat(const char* label, float* value, float speed, float min, float max, const char* format) override;
    bool dragInt(const char* label, int32_t* value, const char* format) override;
    void text(const char* text) override;
};

struct CameraZoneState {
    static constexpr float kDefaultScale = 51.0f;

    Kesto::AARectangle inBox{0.0f, 0.0f, 0.0f, 0.0f};  // "INBB_topLeft", "INBB_bottomRight"
    Kesto::AARectangle outBox{0.0f, 0.0f, 0.0f, 0.0f}; // "OUTBB_topLeft", "OUTBB_bottomRight"
    float wantedScale = 0.0f;                          // "wantedScale"

    // The boxes at reset: (-100, -100) to (100, 100) inside (-200, -200) to (200, 200); the default zoom.
    void resetZone();
};

namespace CameraZonePanel {
// The box fields: "<prefix> width" and "<prefix> height"; a change rebuilds the box centred on (0, 0).
bool drawBox(PanelFieldSink& sink, const char* widthLabel, const char* heightLabel, Kesto::AARectangle& box);
// "Wanted scale" shown as wantedScale / 51 within 0.1 to maxShown; a change stores 51 x the value.
// Then the text on the default camera scale.
bool drawScale(PanelFieldSink& sink, float& wantedScale, float maxShown);
// For the level editor: both boxes outlined w thick in the graphic's current space, with the
// zone's owner at the origin: the inner box in green, the outer one in orange.
void drawZones(Kesto::Graphic* graphic, const CameraZoneState& zone, float w);
} // namespace CameraZonePanel

namespace Kesto {
class JReflect;
}
namespace CameraZoneJson {
// The boxes under "INBB_topLeft", "INBB_bottomRight", "OUTBB_topLeft", "OUTBB_bottomRight" (arrays
// of two floats; the minimum corner under "topLeft"), and "wantedScale".
void reflect(Kesto::JReflect& visitor, CameraZoneState& zone);
} // namespace CameraZoneJson
