-- Effect: the power-down icon over a victim, removed after 1500 ms.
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
			timeOut = 1.5,
		},
	},
}
