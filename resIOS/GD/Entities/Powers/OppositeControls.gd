-- Inverted controls on its holder.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{ __type__ = "OppositeControlsCptGD" },
		{ __type__ = "FollowerCptGD" },
		{
			__type__ = "ViewLayerCptGD",
			layerType = 0,
		},
	},
}
