-- A position the player must reach in the first lesson: a pick-up counted by the lesson goal.
GD =
{
	Tags = { "PosToReach" },
	components =
	{
		{ __type__ = "TransformCptGD" },
		{
			__type__ = "BoundingBoxCptGD",
			boundingBoxStart = { -0.3, -0.3 },
			boundingBoxWidth = 0.6,
			boundingBoxHeight = 0.6,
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
		{ __type__ = "PickableCptGD" },
		{
			__type__ = "ViewLayerCptGD",
			layerType = 1,
		},
		{ __type__ = "DrawableCptGD" },
	},
}
