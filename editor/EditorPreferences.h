#pragma once
// The editor's preferences: the colours of the level drawing, the camera factors, the UI font size
// and the backup period. Every field holds its default; the settings file that changes them is not
// read yet.

#include <cstdint>

struct EditorColour {
    float r, g, b, a;
};

class EditorPreferences {
public:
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
