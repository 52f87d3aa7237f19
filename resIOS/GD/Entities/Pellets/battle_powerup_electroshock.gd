-- Power-up pellet: gives the electric field to the title character that eats it.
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
		{ __type__ = "DirectionCptGD" },
		{
			__type__ = "MoveStateCptGD",
			speed = 2.5,
		},
		{
			__type__ = "PowerUpPelletCptGD",
			powerUp = 1,
		},
		{ __type__ = "PowerUpPelletAIControllerCptGD" },
		{
			__type__ = "ViewLayerCptGD",
			layerType = 1,
		},
		{
			__type__ = "Skinned3DObjectCptGD",
			drawResourcePath = "assets3d/maze/pelletup.drc",
			color = { 120, 220, 255 },
		},
	},
}
