-- The glow a title character carries while it holds the Energizer. Made by the trail as the
-- character's child "particles_energized".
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
			name = "gulper_particles_energized",
		},
	},
}
