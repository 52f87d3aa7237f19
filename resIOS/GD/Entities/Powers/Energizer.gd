-- The Energizer's effect on its holder.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{ __type__ = "EnergizedPowerupCptGD" },
		{ __type__ = "FollowerCptGD" },
		{
			__type__ = "ViewLayerCptGD",
			layerType = 0,
		},
	},
}
