-- A gulp-dot: a tile that title characters eat on contact.
GD =
{
	Tags = { "Tile", "GulpDot" },
	components =
	{
		{ __type__ = "TransformCptGD" },
		{
			__type__ = "BoundingBoxCptGD",
			boundingBoxStart = { -0.15, -0.15 },
			boundingBoxWidth = 0.3,
			boundingBoxHeight = 0.3,
		},
		{
			__type__ = "CollisionCptGD",
			bottomType = 2,
			topType = 2,
			leftType = 2,
			rightType = 2,
			staticColl = true,
			tile = true,
		},
		{
			__type__ = "PickableCptGD",
			magnetisable = true,
		},
		{
			__type__ = "ViewLayerCptGD",
			layerType = 1,
		},
		{
			__type__ = "Skinned3DObjectCptGD",
			drawResourcePath = "assets3d/maze/dot.drc",
			color = { 255, 236, 200 },
		},
	},
}
