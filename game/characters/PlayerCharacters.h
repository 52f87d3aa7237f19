#pragma once
// The title characters of the four player slots: who plays each slot (a local human, a bot or a
// remote player) and the per-slot display names, league rankings and costumes that menus and the
// network set before a match. The operations are the game engine's (declared in GameEngine.h,
// defined with the composition root in game/root/PlayerCharacters.cpp);
// the tables live as long as the program.

#include <array>

// The colour text keys of the slots, in slot order: yellow, green, pink, blue.
inline constexpr std::array<const char*, 4> kPlayerColorKeys{"STR_GULPERPLAYER_YELLOW", "STR_GULPERPLAYER_GREEN",
                                                             "STR_GULPERPLAYER_PINK", "STR_GULPERPLAYER_BLUE"};
