#pragma once
// The keys the pause menus watch, and the pause event they post. Pausing and resuming are never
// done locally: the event's handler changes the engine's UI state on every device.

#include <cstdint>

namespace PauseKeys {

// The pause key went up this frame: the B button on any pad, or ESC on the keyboard.
bool isPauseReleased();
// Posts a pause event with the UI state and its argument (the local player, the game clock);
// false without the game's event hooks or a game engine.
bool postPauseEvent(uint8_t uiState, int32_t argument);
// The player leaves the running game from a pause menu: the achievements' bookkeeping, then
// the meta state leaves the game.
void leaveGame();

} // namespace PauseKeys
