-- Effect: laser sparks at the beam's end, removed after 600 ms.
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
		{
			__type__ = "AutoKillCptGD",
			timeOut = 0.6,
		},
	},
}
