-- The dust a running title character raises: its picture grows with the character's speed. Made
-- by the trail as the character's child "particles".
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{
			__type__ = "ViewLayerCptGD",
			layerType = 2,
		},
		{
			__type__ = "DrawableCptGD",
			name = "gulper_particles",
		},
	},
}
