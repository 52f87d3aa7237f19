-- The electric field around its holder.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{ __type__ = "ElectricFieldCptGD" },
		{ __type__ = "FollowerCptGD" },
		{
			__type__ = "ViewLayerCptGD",
			layerType = 0,
		},
		{ __type__ = "Skinned3DObjectCptGD" },
	},
}
