-- The laser beam of its holder.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{ __type__ = "LaserCptGD" },
		{
			__type__ = "BoundingBoxCptGD",
			boundingBoxStart = { 0, 0 },
			boundingBoxWidth = 0,
			boundingBoxHeight = 0,
		},
		{ __type__ = "FollowerCptGD" },
		{
			__type__ = "ViewLayerCptGD",
			layerType = 0,
		},
	},
}
