-- Background of the christmas skin.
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
			drawResourcePath = "assets3d/maze/backgrounds/bg_christmas.drc",
			color = { 20, 50, 60 },
		},
	},
}
