-- A wall cube of the maze: a tile that blocks on its four sides.
GD =
{
	Tags = { "Tile", "Block2D" },
	components =
	{
		{ __type__ = "TransformCptGD" },
		{
			__type__ = "BoundingBoxCptGD",
			boundingBoxStart = { -0.5, -0.5 },
			boundingBoxWidth = 1.0,
			boundingBoxHeight = 1.0,
		},
		{
			__type__ = "CollisionCptGD",
			bottomType = 1,
			topType = 1,
			leftType = 1,
			rightType = 1,
			staticColl = true,
			tile = true,
		},
		{
			__type__ = "TilesetCptGD",
			tilesetID = "Wall",
			atlasSize = 7,
		},
		{
			__type__ = "TilesetAffinityCptGD",
			affinities = { "Wall" },
		},
		{
			__type__ = "ViewLayerCptGD",
			layerType = 1,
		},
	},
}
