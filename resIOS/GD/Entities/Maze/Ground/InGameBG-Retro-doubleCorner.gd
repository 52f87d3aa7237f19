-- Ground of the retro skin: the doubleCorner piece.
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
			drawResourcePath = "assets3d/maze/grounds/retro_doublecorner.drc",
			color = { 20, 20, 70 },
		},
	},
}
