-- Ground: the ground piece under a wormhole of the totem skin.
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
			drawResourcePath = "assets3d/maze/grounds/teleportertotem.drc",
			color = { 40, 60, 110 },
		},
	},
}
