#pragma once
// The links the lower layers declare, wired by the game world to the systems it created.

class GameWorld;

// Creates the world's base links of the world and wires them to its systems.
void wireWorldLinks(GameWorld& world);
