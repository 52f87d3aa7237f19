-- Ground: the totem skin's ground piece.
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
			drawResourcePath = "assets3d/maze/grounds/totem.drc",
			color = { 40, 60, 110 },
		},
	},
}
