-- The level's background; the skins replace it by their own.
GD =
{
	Tags = { "BG" },
	components =
	{
		{ __type__ = "TransformCptGD" },
		{
			__type__ = "ViewLayerCptGD",
			layerType = 2,
		},
		{ __type__ = "Skinned3DObjectCptGD" },
	},
}
