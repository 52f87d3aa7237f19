#pragma once
// Answers the character code's questions to the rules above it: the game world wires them into its
// character links when it creates its systems.

class GameWorld;
struct CharacterLinks;

// Wires the match setup, the glitch zone, the power-ups' danger zones of the world's own systems and
// the missiles' explosions.
void wireCharacterRules(GameWorld& world, CharacterLinks& links);
