#pragma once
// Display form of right-to-left text: Arabic letters take their contextual presentation forms
// (shaping) and the text is put from logical into visual order (reordering). Both work on one
// shared work buffer; a caller holds the write side of bidiLock from bidiSetText until it has
// read the result. Texts of up to 1000 code points need no allocation beyond the shaping step's
// one array; longer ones grow the buffers, which never shrink.

#include "engine/core/threads/Sync.h"

#include <cstdint>
#include <string>

namespace Kesto {

// Serialises users of the shared buffers; only its write side is used.
extern ReadWriteLock bidiLock;

// Bidi classes in the numbering of the class table.
enum BidiClass : uint8_t {
    kBidiON = 0,
    kBidiL,
    kBidiR,
    kBidiAN,
    kBidiEN,
    kBidiAL,
    kBidiNSM,
    kBidiCS,
    kBidiES,
    kBidiET,
    kBidiBN,
    kBidiS,
    kBidiWS,
    kBidiB,
    kBidiRLO,
    kBidiRLE,
    kBidiLRO,
    kBidiLRE,
    kBidiPDF,
    kBidiLRI,
    kBidiRLI,
    kBidiFSI,
    kBidiPDI,
};

// The class of a code point as the character database gives it (ON above U+FFFF).
BidiClass bidiClassOf(uint32_t codePoint);

// Work buffer = the code points of the text followed by 0 (bytes that start no character give
// U+FFFD).
void bidiSetText(const char* text);
// Shapes the Arabic letters of the work buffer in place; a lam and its alef merge into one
// ligature, so the text can get shorter. Code points above U+FFFF are left as they are.
void bidiShapeArabic();
// Reorders the work buffer for display: base level 0 for a left-to-right paragraph, 1 for
// right-to-left. Line feeds and other paragraph separators split paragraphs and stay in place;
// U+0015 ends a line.
void bidiReorder(int32_t baseLevel);
// The work buffer as UTF-8.
std::string bidiGetText();
// The four steps in one: set, shape, reorder, get.
std::string bidiProcess(const char* text, int32_t baseLevel);

} // namespace Kesto
