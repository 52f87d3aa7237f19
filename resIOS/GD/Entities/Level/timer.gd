-- The lesson timer shown over the maze.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{
			__type__ = "ViewLayerCptGD",
			layerType = 0,
		},
		{ __type__ = "DrawableCptGD" },
	},
}
