-- The arrow on the ground under a title character, pointing where it is heading. Attached to the
-- character as its child "ground_decal".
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
			boundingBoxHeight = 2.0,
		},
		{
			__type__ = "ViewLayerCptGD",
			layerType = 2,
		},
		{
			__type__ = "DrawableCptGD",
			name = "gulper_arrow",
		},
		{ __type__ = "GroundDecalCptGD" },
	},
}
