#pragma once
// The editor's preferences: the colours of the level drawing, the camera factors, the UI font size
// and the backup period, kept in a small XML file ("prefs" root, the scalars as its attributes, each
// colour a child of three "ELEMENT" values; the alpha is not stored). Values read from the file are
// brought into the ranges their controls offer; a file that does not parse changes nothing.

#include "engine/reflection/Reflective.h"

#include <cstdint>
#include <string>

struct EditorColour {
    float r, g, b, a;
};

class EditorPreferences : public Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    static constexpr const char* kFileName = "EditorPreferences.xml";
    static constexpr const char* kRootKey = "prefs";
    // The ranges of the settings controls, which reading keeps to as well.
    static constexpr float kMinCameraSpeed = 1.0f;
    static constexpr float kMaxCameraSpeed = 3.0f;
    static constexpr float kMinCameraZoom = 1.1f;
    static constexpr float kMaxCameraZoom = 1.5f;
    static constexpr int32_t kMinFontScale = 8;
    static constexpr int32_t kMaxFontScale = 48;
    static constexpr int32_t kMinBackupPeriod = 1;
    static constexpr int32_t kMaxBackupPeriod = 24 * 60;

    EditorPreferences() = default;

    // The nine colours, then CameraSpeedFactor, CameraZoomFactor, FontScale and backupPeriodMinutes.
    void reflect(Kesto::ReflectiveFunctor& f);

    // The file form, followed by one zero byte.
    std::string toXml();
    // Reads a file's text (its root whatever its name): false, nothing changed, when it does not
    // parse. Missing keys keep their values; the values read are kept in range.
    bool fromXml(const char* text, size_t length);
    // Reads the file when it exists (false otherwise, values kept).
    bool load(const std::string& fileName = kFileName);
    // Writes the file; false, with a line saying so, when it cannot be written.
    bool save(const std::string& fileName = kFileName);
    // Colours, camera factors and font size back to their defaults; the backup period stays.
    void resetToDefaults();
    // Every value into its control's range; a value that is not a number takes its default.
    void keepInRange();

    // The settings controls of the "Settings" menu. drawUiScaleSetting is true when a new size
    // was confirmed with Enter.
    void drawColorSettings();
    void drawCameraSettings();
    bool drawUiScaleSetting();
    void drawBackupSetting();

    EditorColour bgColor{0.1f, 0.1f, 0.2f, 1.0f};
    EditorColour cellColor{0.1f, 0.1f, 0.2f, 1.0f};
    EditorColour gridColor{0.0f, 0.0f, 0.0f, 1.0f};
    EditorColour highlightColor{0.0f, 1.0f, 1.0f, 1.0f};
    EditorColour selectionBorderColor{1.0f, 0.85f, 0.0f, 1.0f};
    EditorColour highlightTriggersColor{0.0f, 1.0f, 1.0f, 1.0f};
    EditorColour highlightReceiversColor{0.0f, 1.0f, 1.0f, 1.0f};
    EditorColour highlightManagerColor{0.56f, 0.26f, 0.96f, 1.0f};
    EditorColour highlightProviderColor{0.96f, 0.25f, 0.68f, 1.0f};
    // Minutes between two backups of the open levels.
    int32_t backupPeriodMinutes = 5;
    float cameraSpeedFactor = 2.0f;
    float cameraZoomFactor = 1.1f;
    // The editor's UI font size in pixels.
    int32_t fontScale = 18;
};

// Where the editor's window stood: read from its file, never written by the editor.
class EditorLayout : public Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    static constexpr const char* kFileName = "EditorLayout.xml";

    void reflect(Kesto::ReflectiveFunctor& f);
    // Reads the file when it exists and parses (false otherwise, values kept).
    bool load(const std::string& fileName = kFileName);
    bool fromXml(const char* text, size_t length);
    // Position (0, 0), the size kept.
    void resetPosition() { windowPositionX = windowPositionY = 0; }

    int32_t windowSizeW = 1280;
    int32_t windowSizeH = 720;
    int32_t windowPositionX = 0;
    int32_t windowPositionY = 0;
};
