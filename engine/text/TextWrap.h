#pragma once
// Fitting a UTF-8 text to a box with the measurements of a text drawer: wrapping into lines no
// wider than a pixel width and pages no taller than a pixel height, and shortening a one-line text
// around a marker. Each function first resets the list to one empty entry.

#include "engine/core/strings/TextHelpers.h"

#include <cstdint>

namespace Kesto {

class TextDrawer;

// Breaks the text into lines at spaces (between characters for a word wider than the box) and
// into pages: entry p of pages holds page p's lines separated by line feeds. A line feed always
// breaks the line; U+00A7 always starts a page and is not copied. maxHeight below 0: one page. A
// character wider than the box stays alone on its line.
void wrapTextToPages(const char* text, int32_t maxWidth, int32_t maxHeight, LineList& pages, TextDrawer& drawer);
// Entry 0 = the start of the text that fits maxWidth less the marker, then the marker.
void truncateTextEnd(const char* text, int32_t maxWidth, LineList& lines, TextDrawer& drawer, const char* marker);
// Entry 0 = a head of the text, the marker and a tail of the text within maxWidth.
void truncateTextMiddle(const char* text, int32_t maxWidth, LineList& lines, TextDrawer& drawer, const char* marker);

} // namespace Kesto
