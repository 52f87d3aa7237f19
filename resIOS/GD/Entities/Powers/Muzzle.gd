-- The muzzle on its holder: it cannot eat.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{ __type__ = "MuzzleCptGD" },
		{ __type__ = "FollowerCptGD" },
		{
			__type__ = "ViewLayerCptGD",
			layerType = 0,
		},
	},
}
