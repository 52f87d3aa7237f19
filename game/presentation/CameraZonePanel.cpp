/*
 * Edits, saves and outlines a camera zone: an inner box, an outer box and a wanted scale. The
 * panel functions take a field sink and write back only what it reports as changed, and the sink
 * for the debug UI does nothing without an ImGui context. The JSON side uses the same code for
 * reading and writing, with the box corners passing through local arrays.
 */
#include "game/presentation/CameraZonePanel.h"

#include "engine/graphics/Graphic.h"
#include "engine/reflection/JReflect.h"
#include "game/presentation/DrawingUtils.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>

using namespace Kesto;

namespace {

constexpr float kBoxSpeed = 1.0f;
constexpr float kBoxMin = 66.0f;
constexpr float kScaleSpeed = 0.01f;
constexpr float kScaleMin = 0.1f;

// Two floats as a JSON array; a missing array, or missing elements, keep their values.
void reflectPair(JReflect& visitor, float* xy, const char* key) {
    uint32_t count = 2;
    if (visitor.beginArray(key, &count)) {
        // Bounded by both 2 and the reported count, so a longer array can't write past xy and a
        // shorter one leaves the rest alone.
        for (uint32_t i = 0; i < 2 && i < count; ++i) {
            visitor.beginElement(i);
            visitor.reflect(&xy[i], nullptr);
            visitor.endElement();
        }
    }
    visitor.endArray(key);
}

void reflectBox(JReflect& visitor, AARectangle& box, const char* minKey, const char* maxKey) {
    // Seeded from the box, so a corner missing from the JSON keeps its present values when the box
    // is rebuilt below.
    float low[2] = {box.minX, box.minY};
    float high[2] = {box.maxX, box.maxY};
    reflectPair(visitor, low, minKey);
    reflectPair(visitor, high, maxKey);
    // Corners given the wrong way round still make the box they span.
    if (visitor.isReading()) {
        // For example, corners (100, -50) and (-100, 50) give the box from (-100, -50) to (100,
        // 50).
        box = AARectangle(std::min(low[0], high[0]), std::min(low[1], high[1]), std::max(low[0], high[0]),
                          std::max(low[1], high[1]));
    }
}

} // namespace

void CameraZoneState::resetZone() {
    inBox = AARectangle(-100.0f, -100.0f, 100.0f, 100.0f);
    outBox = AARectangle(-200.0f, -200.0f, 200.0f, 200.0f);
    wantedScale = kDefaultScale;
}

// ImGui's widgets need a current context, so the sink's calls ask here first.
bool DebugUiFieldSink::available() { return ImGui::GetCurrentContext() != nullptr; }

bool DebugUiFieldSink::dragFloat(const char* label, float* value, float speed, float min, float max, const char* format) {
    return available() && ImGui::DragFloat(label, value, speed, min, max, format);
}

bool DebugUiFieldSink::dragInt(const char* label, int32_t* value, const char* format) {
    return available() && ImGui::DragInt(label, value, 1.0f, 0, 0, format);
}

void DebugUiFieldSink::text(const char* text) {
    if (available()) ImGui::TextUnformatted(text);
}

bool CameraZonePanel::drawBox(PanelFieldSink& sink, const char* widthLabel, const char* heightLabel, AARectangle& box) {
    float width = box.getWidth();
    float height = box.getHeight();
    bool changed = sink.dragFloat(widthLabel, &width, kBoxSpeed, kBoxMin, FLT_MAX, "%.1f");
    changed |= sink.dragFloat(heightLabel, &height, kBoxSpeed, kBoxMin, FLT_MAX, "%.1f");
    // Both sizes are used even if one changed, and any offset is lost: a box from (0, 0) to (200,
    // 100) widened to 220 becomes (-110, -50) to (110, 50).
    if (changed) box = AARectangle(-width * 0.5f, -height * 0.5f, width * 0.5f, height * 0.5f);
    return changed;
}

bool CameraZonePanel::drawScale(PanelFieldSink& sink, float& wantedScale, float maxShown) {
    float shown = wantedScale / CameraZoneState::kDefaultScale;
    const bool changed = sink.dragFloat("Wanted scale", &shown, kScaleSpeed, kScaleMin, maxShown, "%.2f");
    // Stored only on a change, so merely showing the panel can't alter the scale by rounding; a
    // shown 2.00 is stored as 102.
    if (changed) wantedScale = CameraZoneState::kDefaultScale * shown;
    char line[96];
    std::snprintf(line, sizeof line, "Zoom factor of default camera scale (%.1f)", double(CameraZoneState::kDefaultScale));
    sink.text(line);
    return changed;
}

void CameraZonePanel::drawZones(Graphic* graphic, const CameraZoneState& zone, float w) {
    if (!graphic) return;
    graphic->pushState();
    graphic->setColor(0.2f, 0.9f, 0.3f);
    DrawingUtils::drawRectOutline(graphic, zone.inBox.minX, zone.inBox.minY, zone.inBox.maxX, zone.inBox.maxY, w);
    graphic->setColor(1.0f, 0.55f, 0.1f);
    DrawingUtils::drawRectOutline(graphic, zone.outBox.minX, zone.outBox.minY, zone.outBox.maxX, zone.outBox.maxY, w);
    graphic->popState();
}

void CameraZoneJson::reflect(JReflect& visitor, CameraZoneState& zone) {
    // The keys are the saved format: renaming one makes values stored under the old key go unread.
    reflectBox(visitor, zone.inBox, "INBB_topLeft", "INBB_bottomRight");
    reflectBox(visitor, zone.outBox, "OUTBB_topLeft", "OUTBB_bottomRight");
    visitor.reflect(&zone.wantedScale, "wantedScale");
}
