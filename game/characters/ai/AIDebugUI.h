#pragma once
// The small debug-UI hook of the AI systems: a Dear ImGui window with lines of text, drawn only
// inside an open debug-UI frame. A capture list, when set, also receives every line (tests read
// the windows through it; with a capture the window is "drawn" even without a frame).

#include <string>
#include <vector>

// An ImGui frame is open, or a capture is set.
bool isDebugUIFrameOpen();
// Begins the window; true when its content is visible. endDebugWindow always follows.
bool beginDebugWindow(const char* title);
void endDebugWindow();
// One printf-style line.
void debugText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Lines are also appended here (null stops it); window titles are recorded as "[title]".
void setDebugTextCapture(std::vector<std::string>* lines);
