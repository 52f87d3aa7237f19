-- A missile of the pink player's air strike.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{
			__type__ = "BoundingBoxCptGD",
			boundingBoxStart = { -0.25, -0.25 },
			boundingBoxWidth = 0.5,
			boundingBoxHeight = 0.5,
		},
		{ __type__ = "MissileCptGD" },
		{
			__type__ = "Skinned3DObjectCptGD",
			drawResourcePath = "assets3d/maze/missile.drc",
			color = { 255, 105, 180 },
		},
		{ __type__ = "LinearMoveCptGD" },
		{
			__type__ = "ViewLayerCptGD",
			layerType = 0,
		},
	},
}
