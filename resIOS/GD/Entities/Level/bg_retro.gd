-- Background of the retro skin.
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
			drawResourcePath = "assets3d/maze/backgrounds/bg_retro.drc",
			color = { 10, 10, 40 },
		},
	},
}
