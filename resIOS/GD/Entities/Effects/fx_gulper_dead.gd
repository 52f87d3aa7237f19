-- Effect: a title character dies, removed after 1200 ms.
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
			timeOut = 1.2,
		},
	},
}
