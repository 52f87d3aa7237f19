-- A small iron ball of the slow-down chain.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{ __type__ = "FollowerCptGD" },
		{
			__type__ = "ViewLayerCptGD",
			layerType = 1,
		},
	},
}
