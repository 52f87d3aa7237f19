-- Ground of the retro skin: the tp-cornerR piece.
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
			drawResourcePath = "assets3d/maze/grounds/retro_tp_cornerr.drc",
			color = { 20, 20, 70 },
		},
	},
}
