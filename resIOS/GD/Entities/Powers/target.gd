-- A target mark of the air strike on a tile.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{ __type__ = "StrikeTargetCptGD" },
		{
			__type__ = "ViewLayerCptGD",
			layerType = 2,
		},
	},
}
