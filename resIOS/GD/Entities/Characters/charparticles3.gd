-- Particles of player 3 (pink) left where its character died.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{ __type__ = "CharParticlesCptGD" },
		{
			__type__ = "AutoKillCptGD",
			timeOut = 2.0,
		},
		{
			__type__ = "ViewLayerCptGD",
			layerType = 0,
		},
	},
}
