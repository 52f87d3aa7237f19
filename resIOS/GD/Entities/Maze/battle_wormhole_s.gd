-- A wormhole entered downwards. The level gives its entry direction and destination cell;
-- it is a tile of the maze, where the movement finds it.
GD =
{
	Tags = { "Tile" },
	components =
	{
		{ __type__ = "TransformCptGD" },
		{
			__type__ = "BoundingBoxCptGD",
			boundingBoxStart = { -0.5, -0.5 },
			boundingBoxWidth = 1.0,
			boundingBoxHeight = 1.0,
		},
		{ __type__ = "WormholeCptGD" },
		{ __type__ = "ChildTransformCptGD" },
		{
			__type__ = "ViewLayerCptGD",
			layerType = 1,
		},
	},
}
