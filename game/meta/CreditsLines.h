#pragma once
// The lines and line styles of the credits and the agreement screens.

#include "game/meta/CreditsScroller.h"

#include <cstdint>

namespace CreditsLines {

inline constexpr int32_t kCreditsStyleCount = 5;
inline constexpr int32_t kCreditsLineCount = 117;
inline constexpr int32_t kEulaStyleCount = 4;
inline constexpr int32_t kEulaLineCount = 3;

// The credits' font of a style by its index: 0 the credits' plain font, 1 their title font, any
// other value from 0 up the large font; below 0 none (0 answered).
uint32_t creditsFontOf(int32_t index);

// 0 company names and spacers, 1 section headings, 2 names, 3 and 4 the two logos.
const CreditsLineStyle* creditsStyles();
const CreditsLine* creditsLines();
// 0 and 1 the large font, 2 the light one, 3 a picture no line uses.
const CreditsLineStyle* eulaStyles();
const CreditsLine* eulaLines();

CreditsScrollerParams creditsParams();
CreditsScrollerParams eulaParams();

} // namespace CreditsLines
