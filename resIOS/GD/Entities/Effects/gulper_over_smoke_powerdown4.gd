-- Effect: smoke over a title character hit by power-down 3, removed after 1500 ms.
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
