-- Ground: the jelly and christmas skins' ground piece.
GD =
{
	Tags = { "Ground" },
	components =
	{
		{ __type__ = "TransformCptGD" },
		{
			__type__ = "ViewLayerCptGD",
			layerType = 2,
		},
		{
			__type__ = "Skinned3DObjectCptGD",
			drawResourcePath = "assets3d/maze/grounds/jelly.drc",
			color = { 25, 45, 95 },
		},
	},
}
