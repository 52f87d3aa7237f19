#pragma once
// The title characters of the four player slots: who plays each slot (a local human, a bot or a
// remote player) and the per-slot display names, league rankings and costumes that menus and the
// network set before a match. The tables are the running game's (a record of its services), read
// and written through CharacterEngine (PlayerCharacters.cpp); the engine creates the characters
// (game/root/PlayerCharacters.cpp).

#include <array>

// The colour text keys of the slots, in slot order: yellow, green, pink, blue.
inline constexpr std::array<const char*, 4> kPlayerColorKeys{"STR_GULPERPLAYER_YELLOW", "STR_GULPERPLAYER_GREEN",
                                                             "STR_GULPERPLAYER_PINK", "STR_GULPERPLAYER_BLUE"};
