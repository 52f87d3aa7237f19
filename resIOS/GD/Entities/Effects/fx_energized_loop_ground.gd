-- Effect: the Energizer's glow on the ground while it lasts.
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
