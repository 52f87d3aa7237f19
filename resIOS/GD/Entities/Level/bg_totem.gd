-- Background of the totem skin.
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
		{
			__type__ = "Skinned3DObjectCptGD",
			drawResourcePath = "assets3d/maze/backgrounds/bg_totem.drc",
			color = { 45, 30, 20 },
		},
	},
}
