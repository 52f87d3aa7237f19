-- Ground: the ground piece in front of a wormhole.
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
			drawResourcePath = "assets3d/maze/grounds/underteleport.drc",
			color = { 25, 45, 95 },
		},
	},
}
