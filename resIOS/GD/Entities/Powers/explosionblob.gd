-- An air strike explosion on a tile.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{
			__type__ = "BoundingBoxCptGD",
			boundingBoxStart = { -0.5, -0.5 },
			boundingBoxWidth = 1.0,
			boundingBoxHeight = 1.0,
		},
		{ __type__ = "StrikeExplosionCptGD" },
		{
			__type__ = "ViewLayerCptGD",
			layerType = 0,
		},
	},
}
