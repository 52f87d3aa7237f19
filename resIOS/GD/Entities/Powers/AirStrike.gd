-- The air strike: the plane and its strikes.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{ __type__ = "AirStrikeCptGD" },
		{
			__type__ = "ViewLayerCptGD",
			layerType = 0,
		},
	},
}
