-- The marker over a local player's title character: its controller icon, shown before the match
-- starts and while the character stands still. Attached to the character as its child "imhere".
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{ __type__ = "ParentTransformCptGD" },
		{
			__type__ = "BoundingBoxCptGD",
			boundingBoxStart = { -1.0, -1.0 },
			boundingBoxWidth = 2.0,
			boundingBoxHeight = 3.0,
		},
		{
			__type__ = "ViewLayerCptGD",
			layerType = 0,
		},
		{ __type__ = "DrawableCptGD" },
		{ __type__ = "ImHereCptGD" },
	},
}
