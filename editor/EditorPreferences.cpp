/*
 * Keeps the editor's preferences and window layout in XML text and draws the ImGui controls that
 * edit the preferences. A load finds the settings file, hands its text to fromXml, which parses
 * into a copy through readInto and assigns that copy only when the parse succeeded. Saving
 * preferences runs the same reflect method with a writer instead of a reader, so one list of keys
 * serves both directions. Preferences are brought into range after a read, and the numeric
 * controls hold the same limits while the user edits.
 */
#include "editor/EditorPreferences.h"

#include "engine/core/log/Log.h"
#include "engine/files/FileMgr.h"
#include "engine/reflection/ReadXml.h"
#include "engine/reflection/ReflectionFiles.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Kesto;

// readInto passes Settings::classDesc() to the reader, so each type read through it needs a
// descriptor as well as a reflect method.
KESTO_DEFINE_CLASS_DESC(EditorPreferences, "EditorPreferences", nullptr)
KESTO_DEFINE_CLASS_DESC(EditorLayout, "EditorLayout", nullptr)

namespace {

// A colour's red, green and blue as a vector of up to three values (a longer one gives its first
// three, a shorter one sets fewer).
void reflectColour(ReflectiveFunctor& f, EditorColour& colour, const char* key) {
    // Alpha is not among the components, so it never reaches the file; keepColourInRange gives it
    // a value after a read.
    float* components[3] = {&colour.r, &colour.g, &colour.b};
    const int32_t n = f.beginVector(3, key, nullptr);
    // The bound protects the three-element array from a longer vector in the file. With n = 2 only
    // red and green are set, and blue keeps what the colour held before.
    for (int32_t i = 0; i < std::min(n, 3); ++i) {
        f.setIndex(i, key, components[i]);
        f.reflect(components[i], nullptr, nullptr);
        f.endElement();
    }
    f.endVector(key);
}

// The text of a settings file as the file manager finds it (the resource root, then the documents
// folder), or false.
bool readSettingsFile(const std::string& fileName, std::string& text) {
    const std::string path = ReflectionFiles::resolvedPath(fileName);
    return !path.empty() && ReflectionFiles::readWhole(path, text);
}

// Settings are written where the program may write: the documents folder, or the root without one.
std::string settingsWritePath(const std::string& fileName) {
    const std::string& documents = FileMgr::getDocumentsPath();
    if (FileMgr::getSingleton() && !documents.empty()) return ReflectionFiles::rootedPath(fileName, documents.c_str());
    return ReflectionFiles::rootedPath(fileName);
}

// NaN needs its own test because its comparisons are all false, so std::clamp would hand it back
// unchanged. Infinities need none: with the bounds 0 and 1, 1.7 and +infinity both become 1.
float inRange(float value, float low, float high, float fallback) {
    return std::isnan(value) ? fallback : std::clamp(value, low, high);
}

// Each component falls back on its own: a NaN red takes the default red while green and blue keep
// their clamped values. Alpha takes the fallback's value every time.
void keepColourInRange(EditorColour& colour, const EditorColour& fallback) {
    colour.r = inRange(colour.r, 0.0f, 1.0f, fallback.r);
    colour.g = inRange(colour.g, 0.0f, 1.0f, fallback.g);
    colour.b = inRange(colour.b, 0.0f, 1.0f, fallback.b);
    colour.a = fallback.a;
}

// The result tells whether the text parsed, not whether the object was found in it: when
// beginObject returns false, settings stays as it was and the result is still true.
template <class Settings>
bool readInto(Settings& settings, const char* text, size_t length) {
    ReadXml reader;
    // An empty text would be taken as a zero-terminated one.
    if (!text || length == 0 || !reader.parse(text, length)) return false;
    if (reader.beginObject(&settings, &Settings::classDesc(), nullptr, nullptr)) settings.reflect(reader);
    reader.endObject(nullptr);
    return true;
}

} // namespace

// --- Preferences -------------------------------------------------------------------------------------

void EditorPreferences::reflect(ReflectiveFunctor& f) {
    // The key strings, with their uneven capitals, are the file's format: renaming one cuts its
    // field off from files already written.
    reflectColour(f, bgColor, "bgColor");
    reflectColour(f, cellColor, "cellColor");
    reflectColour(f, gridColor, "gridColor");
    reflectColour(f, highlightColor, "HighlightColor");
    reflectColour(f, selectionBorderColor, "SelectionBorderColor");
    reflectColour(f, highlightTriggersColor, "HighlightTriggersColor");
    reflectColour(f, highlightReceiversColor, "HighlightReceiversColor");
    reflectColour(f, highlightManagerColor, "HighLightMerciManagerColor");
    reflectColour(f, highlightProviderColor, "HighLightRemerciableProviderColor");
    f.reflect(&cameraSpeedFactor, "CameraSpeedFactor", nullptr);
    f.reflect(&cameraZoomFactor, "CameraZoomFactor", nullptr);
    f.reflect(&fontScale, "FontScale", nullptr);
    f.reflect(&backupPeriodMinutes, "backupPeriodMinutes", nullptr);
}

std::string EditorPreferences::toXml() {
    WriteXml writer;
    reflectTop(writer, *this, kRootKey);
    std::string text = writer.getText();
    // This zero counts in the string's size, so it goes to writeWhole with the text; load measures
    // with strlen and stops before it.
    text.push_back('\0');
    return text;
}

// Whatever the reader does not set keeps its current value, not its default, because the copy
// starts from this object.
bool EditorPreferences::fromXml(const char* text, size_t length) {
    // Read into a copy: a document that parses but holds nonsense is still brought into range, and
    // one that does not parse leaves everything as it was.
    EditorPreferences read = *this;
    if (!readInto(read, text, length)) return false;
    read.keepInRange();
    *this = read;
    return true;
}

// A file that is not found gives false without a message; one that is found but does not parse, an
// empty one included, is also logged.
bool EditorPreferences::load(const std::string& fileName) {
    std::string text;
    if (!readSettingsFile(fileName, text)) return false;
    if (!fromXml(text.data(), std::strlen(text.c_str()))) {
        printText("[editor] %s cannot be read: the preferences keep their values\n", fileName.c_str());
        return false;
    }
    return true;
}

bool EditorPreferences::save(const std::string& fileName) {
    const std::string path = settingsWritePath(fileName);
    if (path.empty() || !ReflectionFiles::writeWhole(path, toXml())) {
        printText("[editor] %s cannot be written: the preferences are not saved\n", fileName.c_str());
        return false;
    }
    return true;
}

void EditorPreferences::resetToDefaults() {
    // Put aside first because the assignment below overwrites every field; the backup period is
    // the one setting a reset leaves alone.
    const int32_t backup = backupPeriodMinutes;
    *this = EditorPreferences();
    backupPeriodMinutes = backup;
}

void EditorPreferences::keepInRange() {
    const EditorPreferences defaults;
    keepColourInRange(bgColor, defaults.bgColor);
    keepColourInRange(cellColor, defaults.cellColor);
    keepColourInRange(gridColor, defaults.gridColor);
    keepColourInRange(highlightColor, defaults.highlightColor);
    keepColourInRange(selectionBorderColor, defaults.selectionBorderColor);
    keepColourInRange(highlightTriggersColor, defaults.highlightTriggersColor);
    keepColourInRange(highlightReceiversColor, defaults.highlightReceiversColor);
    keepColourInRange(highlightManagerColor, defaults.highlightManagerColor);
    keepColourInRange(highlightProviderColor, defaults.highlightProviderColor);
    cameraSpeedFactor = inRange(cameraSpeedFactor, kMinCameraSpeed, kMaxCameraSpeed, defaults.cameraSpeedFactor);
    cameraZoomFactor = inRange(cameraZoomFactor, kMinCameraZoom, kMaxCameraZoom, defaults.cameraZoomFactor);
    // The two integers cannot be NaN, so they are clamped directly and need no default.
    fontScale = std::clamp(fontScale, kMinFontScale, kMaxFontScale);
    backupPeriodMinutes = std::clamp(backupPeriodMinutes, kMinBackupPeriod, kMaxBackupPeriod);
}

void EditorPreferences::drawColorSettings() {
    const struct {
        const char* label;
        EditorColour* colour;
    } rows[] = {{"Background ", &bgColor},
                {"Cell", &cellColor},
                {"Grid", &gridColor},
                {"Highlight", &highlightColor},
                {"Selection", &selectionBorderColor},
                {"Highlight Triggers", &highlightTriggersColor},
                {"Highlight Receivers", &highlightReceiversColor},
                {"Highlight Merci Managers", &highlightManagerColor},
                {"Highlight Remerciable Providers", &highlightProviderColor}};
    // ColorEdit3 takes three consecutive floats, so r, g and b must stay adjacent and in that
    // order in EditorColour. The label is also the control's ImGui ID and must differ from row to
    // row.
    for (const auto& row : rows) ImGui::ColorEdit3(row.label, &row.colour->r);
}

void EditorPreferences::drawCameraSettings() {
    ImGui::PushItemWidth(ImGui::GetWindowWidth() * 0.5f);
    // AlwaysClamp bounds typed values as well as dragged ones, which is why no clamp follows as it
    // does for the integer settings.
    ImGui::DragFloat("Speed", &cameraSpeedFactor, 0.2f, kMinCameraSpeed, kMaxCameraSpeed, "%.1f", ImGuiSliderFlags_AlwaysClamp);
    ImGui::DragFloat("Zoom", &cameraZoomFactor, 0.1f, kMinCameraZoom, kMaxCameraZoom, "%.1f", ImGuiSliderFlags_AlwaysClamp);
    ImGui::PopItemWidth();
}

bool EditorPreferences::drawUiScaleSetting() {
    // The field widens with the font: 120 pixels at scale 18, 180 at 27.
    ImGui::PushItemWidth(static_cast<float>(fontScale) * 120.0f / 18.0f);
    // The result is taken before the clamp, so it reports an edit even when the clamp then
    // restores the previous value, as when stepping up from the maximum.
    const bool changed = ImGui::InputInt("##uiScale", &fontScale, 2, 2, ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::PopItemWidth();
    fontScale = std::clamp(fontScale, kMinFontScale, kMaxFontScale);
    return changed;
}

void EditorPreferences::drawBackupSetting() {
    ImGui::InputInt("Backup period (in minutes)", &backupPeriodMinutes, 1, 100);
    // InputInt has no limits of its own, so the range is enforced after each draw.
    backupPeriodMinutes = std::clamp(backupPeriodMinutes, kMinBackupPeriod, kMaxBackupPeriod);
}

// --- Layout ------------------------------------------------------------------------------------------

void EditorLayout::reflect(ReflectiveFunctor& f) {
    f.reflect(&windowSizeW, "WindowSizeW", nullptr);
    f.reflect(&windowSizeH, "WindowSizeH", nullptr);
    f.reflect(&windowPositionX, "WindowPositionX", nullptr);
    f.reflect(&windowPositionY, "WindowPositionY", nullptr);
}

// As with the preferences, the copy keeps a failed parse from leaving the layout half changed; the
// values are taken as read, with no range step.
bool EditorLayout::fromXml(const char* text, size_t length) {
    EditorLayout read = *this;
    if (!readInto(read, text, length)) return false;
    *this = read;
    return true;
}

bool EditorLayout::load(const std::string& fileName) {
    std::string text;
    if (!readSettingsFile(fileName, text)) return false;
    if (!fromXml(text.data(), std::strlen(text.c_str()))) {
        printText("[editor] %s cannot be read: the layout keeps its values\n", fileName.c_str());
        return false;
    }
    return true;
}
