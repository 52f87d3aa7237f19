#pragma once
// The tilesets' affinity table filled from the tile affinities of a world's loaded templates.

namespace Kesto {
class World;
} // namespace Kesto
class Global_GD;

// Every loaded template of the world's template library with a TilesetAffinityCptGD enters its
// affinity hashes into the table; nothing without a library.
void buildTilesetAffinities(Global_GD& data, Kesto::World& world);
