#pragma once
// The ready-made state views of the game's buttons, each a new effect with the house parameters
// that the caller owns; and the helpers with which the game's widgets keep the effects they install.

#include <vector>

namespace Kesto {
class Button;
class GameElementWrapper;
class PulseFX;
class FixedColorFX;
class FixedScaleFX;
class ZoomArrivalFX;
class RandomPlayFX;
class AdditiveGloupsFX;
} // namespace Kesto

class GameFocusFX;

// The controller focus frame over the content.
GameFocusFX* makeGameFocusFX();
// A pulse growing to 1.2 every 750 ms, fading from 0.15 to 0, under the element.
Kesto::PulseFX* makeButtonPulseFX();
// A plain (not additive) pulse growing to 1.5 about (10, -20) every 750 ms, fading from 1 to 0,
// over the element.
Kesto::PulseFX* makeCardPulseFX();
// The disabled look: a quarter of the alpha.
Kesto::FixedColorFX* makeDisabledColorFX();
// The pressed look: 0.8 of the size.
Kesto::FixedScaleFX* makePressedScaleFX();
// The click: a zoom from 0.8 to 1.2 fading from 1 to 0, both over 125 ms.
Kesto::ZoomArrivalFX* makeClickZoomFX();
// The idle look: every 30 to 60 seconds six scale shakes of 1.2 over 500 ms. The shake is handed
// to the game's resource manager (one use, released at its next flush), then to the player, which
// keeps its own use.
Kesto::RandomPlayFX* makeIdleShakeFX();
// A one-shot additive pop: 150 ms, to 1.5 of the size, from full alpha.
Kesto::AdditiveGloupsFX* makeGloupsFX();
// No effect.
Kesto::GameElementWrapper* makeNoFX();

// Appends a non-null effect to the list of a widget's own effects, with a use of it (through the
// default memory manager when it has none, so that the button's loads of its views reach it).
void keepOwnedEffect(std::vector<Kesto::GameElementWrapper*>& owned, Kesto::GameElementWrapper* effect);
// For each listed effect, in order: every state view of the button still referring to it is
// cleared (the button may be null), then the listing's use is given back; the last one deletes the
// effect, once however often it is listed. The list is emptied.
void deleteOwnedEffects(Kesto::Button* button, std::vector<Kesto::GameElementWrapper*>& owned);
