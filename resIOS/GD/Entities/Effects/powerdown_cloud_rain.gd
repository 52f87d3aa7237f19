-- Effect: the inverted controls' cloud, removed after 2000 ms.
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
			timeOut = 2.0,
		},
	},
}
