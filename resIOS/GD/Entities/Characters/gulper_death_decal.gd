-- The mark on the ground where a title character lies dead, shown while it is dead. Attached to
-- the character as its child "death_decal".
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
			name = "gulper_death_mark",
		},
		{
			__type__ = "GroundDecalCptGD",
			m_isDeathDecal = true,
		},
	},
}
