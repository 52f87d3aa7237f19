-- Ground: the ground piece under a wormhole of the jelly skin.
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
			drawResourcePath = "assets3d/maze/grounds/teleporterjelly.drc",
			color = { 30, 140, 160 },
		},
	},
}
