-- The ground glow under an electric field.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{ __type__ = "FollowerCptGD" },
		{
			__type__ = "ViewLayerCptGD",
			layerType = 2,
		},
		{ __type__ = "Skinned3DObjectCptGD" },
	},
}
