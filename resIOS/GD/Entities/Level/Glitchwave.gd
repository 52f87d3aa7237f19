-- The glitch zone: its position is the centre of the safe circle.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{ __type__ = "GlitchwaveCptGD" },
		{ __type__ = "DamageZoneCptGD" },
		{
			__type__ = "ViewLayerCptGD",
			layerType = 0,
		},
	},
}
