-- The target mark over the bait's holder.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{ __type__ = "FollowerCptGD" },
		{
			__type__ = "ViewLayerCptGD",
			layerType = 0,
		},
	},
}
