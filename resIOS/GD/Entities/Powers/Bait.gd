-- The bait: it draws the ghosts to its holder.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{ __type__ = "BaitCptGD" },
		{ __type__ = "FollowerCptGD" },
		{
			__type__ = "ViewLayerCptGD",
			layerType = 0,
		},
	},
}
