-- Power-down pellet: gives the bait to the title character that eats it.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{
			__type__ = "BoundingBoxCptGD",
			boundingBoxStart = { -0.4, -0.4 },
			boundingBoxWidth = 0.8,
			boundingBoxHeight = 0.8,
		},
		{
			__type__ = "CollisionCptGD",
			bottomType = 2,
			topType = 2,
			leftType = 2,
			rightType = 2,
			staticColl = false,
			tile = false,
		},
		{
			__type__ = "PowerDownPelletCptGD",
			powerDown = 2,
		},
		{
			__type__ = "ViewLayerCptGD",
			layerType = 1,
		},
		{
			__type__ = "Skinned3DObjectCptGD",
			drawResourcePath = "assets3d/maze/pelletdown.drc",
			color = { 200, 90, 255 },
		},
	},
}
